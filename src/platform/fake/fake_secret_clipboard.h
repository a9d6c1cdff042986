#pragma once

#include "platform/secret_clipboard.h"

#include <QStringList>

namespace plomvex {

class FakeSecretClipboard final : public SecretClipboard {
public:
    QStringList copied;
    void copySecret(const QString& text) override { copied.push_back(text); }
};

} // namespace plomvex
