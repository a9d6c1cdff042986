#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace plomvex {

// A stored date: seconds, with any fraction, since 2001-01-01 00:00:00 UTC.
using Date = double;

// The result of an operation that can fail: a value, or a human-readable error text.
// I/O and decoding return one of these; nothing throws across layers.
template <typename T>
class Outcome {
public:
    Outcome(T value) : value_(std::move(value)) {}
    static Outcome failure(QString error)
    {
        Outcome out;
        out.error_ = std::move(error);
        return out;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const QString& error() const { return error_; }

private:
    Outcome() = default;
    std::optional<T> value_;
    QString error_;
};

// The outcome of an operation that has no value of its own.
class Status {
public:
    static Status success() { return Status(); }
    static Status failure(QString error)
    {
        Status s;
        s.failed_ = true;
        s.error_ = std::move(error);
        return s;
    }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return error_; }

private:
    bool failed_ = false;
    QString error_;
};

} // namespace plomvex
