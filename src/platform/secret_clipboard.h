#pragma once

#include <QString>

namespace plomvex {

// Puts a secret text on the clipboard, marked so that clipboard managers skip it.
class SecretClipboard {
public:
    virtual ~SecretClipboard() = default;
    virtual void copySecret(const QString& text) = 0;
};

} // namespace plomvex
