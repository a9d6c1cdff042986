#pragma once

#include "platform/secret_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace plomvex {

// The system clipboard, with the hint KDE's and other clipboard managers honour to
// keep a password out of their history.
class QtSecretClipboard final : public SecretClipboard {
public:
    void copySecret(const QString& text) override
    {
        auto* data = new QMimeData;
        data->setText(text);
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

} // namespace plomvex
