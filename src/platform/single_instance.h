#pragma once

#include <QObject>

namespace plomvex {

// One running copy per data file: the first copy claims the file; a later one asks
// the first to show its dashboard and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SingleInstance() override = default;

    // True when this process is now the one copy for its data file.
    virtual bool claim() = 0;
    // Asks the running copy to show its dashboard; false when it could not be reached.
    virtual bool askRunningCopyToShow() = 0;

signals:
    // Another launch on the same data file asked this copy to show its dashboard.
    void showRequested();
};

} // namespace plomvex
