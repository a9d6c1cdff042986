#pragma once

#include <QObject>

namespace plomvex {

// Requests from outside to end the program (SIGTERM, SIGINT, SIGHUP).
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TerminationRequests() override = default;

signals:
    void requested();
};

} // namespace plomvex
