#pragma once

#include <QObject>

namespace plomvex {

// Whether the desktop has somewhere to show the program's tray icon, followed for as
// long as the program runs: a panel often starts after the programs of the session.
class TrayHosts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool available() const = 0;

signals:
    // The first host registered after none was there.
    void appeared();
};

} // namespace plomvex
