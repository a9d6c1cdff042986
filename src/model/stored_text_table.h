#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace plomvex {

// The fixed texts a stored enumeration is written as. Each case has exactly one text and
// reading accepts exactly these texts (case and punctuation included), so one table per
// enumeration serves both directions.
template <typename E, std::size_t N>
struct StoredTextTable {
    std::array<std::pair<E, const char*>, N> rows; // texts are UTF-8

    QString text(E value) const
    {
        for (const auto& [e, t] : rows) {
            if (e == value)
                return QString::fromUtf8(t);
        }
        return {};
    }

    std::optional<E> find(const QString& text) const
    {
        for (const auto& [e, t] : rows) {
            if (text == QString::fromUtf8(t))
                return e;
        }
        return std::nullopt;
    }

    std::array<E, N> cases() const
    {
        std::array<E, N> out{};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = rows[i].first;
        return out;
    }
};

} // namespace plomvex
