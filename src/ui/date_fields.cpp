#include "ui/date_fields.h"

#include <QDateTimeEdit>
#include <QSignalBlocker>

namespace plomvex {

namespace {

bool showsAlready(const QDateTimeEdit& field, const QDateTime& value)
{
    if (!field.hasFocus())
        return field.dateTime() == value;
    const QString format = field.displayFormat();
    return field.locale().toString(field.dateTime(), format) == field.locale().toString(value, format);
}

} // namespace

void showInDateField(QDateTimeEdit& field, const QDateTime& value)
{
    if (showsAlready(field, value))
        return;
    const QSignalBlocker quiet(field);
    field.setDateTime(value);
}

void showInDateField(QDateTimeEdit& field, const QDate& value)
{
    QDateTime shown = field.dateTime();
    shown.setDate(value);
    showInDateField(field, shown);
}

void showInDateField(QDateTimeEdit& field, const QTime& value)
{
    QDateTime shown = field.dateTime();
    shown.setTime(value);
    showInDateField(field, shown);
}

} // namespace plomvex
