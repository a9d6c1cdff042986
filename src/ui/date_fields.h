#pragma once

class QDate;
class QDateTime;
class QDateTimeEdit;
class QTime;

namespace plomvex {

// Shows the program's value in a date or time field without a signal. Setting a field
// rewrites its text and ends the section the user is typing, even to the value it holds
// ("24" in a day typed as "2", set again, and "4"), so while the field holds the keyboard
// focus it is set only when the value differs from what it shows in its own format: the
// value a keystroke just handed to the page comes back to it as it was typed. A bound such
// as "not before now" is checked when the value is committed, never kept on the field.
void showInDateField(QDateTimeEdit& field, const QDateTime& value);
void showInDateField(QDateTimeEdit& field, const QDate& value);
void showInDateField(QDateTimeEdit& field, const QTime& value);

} // namespace plomvex
