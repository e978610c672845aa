#pragma once
// What a read gives back: the value it read, none (the read succeeded and
// found nothing), or the cause why it could not be read. The caller must
// take the result ([[nodiscard]]; the build refuses an unused result) and
// ask it: there is no conversion to bool, no default value and no
// dereference, so a read that failed cannot pass for "none" or for an empty
// value without the caller writing so. value() and error() stop the
// program when asked of a result that holds no value or no cause.
//
//   const db::ReadResult<QString> caption = itemCaptionOfKey(conn, key);
//   if (caption.failed())  -> refuse, telling caption.error()
//   else if (!caption.found())  -> no item has the key
//   else  -> caption.value()
#include "platform/db/db_error.h"

#include <optional>
#include <utility>

namespace arq::db {

// The read succeeded and found nothing: `return db::noneFound;`
struct NoneFound {
};
inline constexpr NoneFound noneFound{};

// The read could not be done: `return db::ReadFailed{rs.lastError()};`
struct ReadFailed {
    DbError cause;
};

namespace detail {
[[noreturn]] void readResultMisused(const char* what);
// The cause kept for a failure: the one given, or a plain one when it
// names none (a failed read always tells why).
DbError causeOfFailedRead(const DbError& cause);
}

template <class T>
class [[nodiscard]] ReadResult {
public:
    ReadResult(T value) : m_value(std::move(value)) {}
    ReadResult(NoneFound) {}
    ReadResult(ReadFailed failure) : m_failed(true), m_cause(detail::causeOfFailedRead(failure.cause)) {}

    // The read could not be done; error() tells why.
    bool failed() const { return m_failed; }
    // The read succeeded and found a value.
    bool found() const { return m_value.has_value(); }
    // The read succeeded and found nothing.
    bool none() const { return !m_failed && !m_value.has_value(); }

    const T& value() const&
    {
        if (!m_value)
            detail::readResultMisused(m_failed ? "the value of a read that failed" : "the value of a read that found none");
        return *m_value;
    }
    T takeValue() &&
    {
        if (!m_value)
            detail::readResultMisused(m_failed ? "the value of a read that failed" : "the value of a read that found none");
        return std::move(*m_value);
    }
    const DbError& error() const
    {
        if (!m_failed)
            detail::readResultMisused("the cause of a read that did not fail");
        return m_cause;
    }

private:
    std::optional<T> m_value;
    bool m_failed = false;
    DbError m_cause;
};

// A read that gives no value: done (found, or none where nothing was
// there), or failed with its cause.
template <>
class [[nodiscard]] ReadResult<void> {
public:
    // The read was done and found what it read.
    ReadResult() = default;
    ReadResult(NoneFound) : m_found(false) {}
    ReadResult(ReadFailed failure)
        : m_found(false), m_failed(true), m_cause(detail::causeOfFailedRead(failure.cause))
    {
    }

    bool failed() const { return m_failed; }
    bool found() const { return m_found; }
    bool none() const { return !m_failed && !m_found; }
    const DbError& error() const
    {
        if (!m_failed)
            detail::readResultMisused("the cause of a read that did not fail");
        return m_cause;
    }

private:
    bool m_found = true;
    bool m_failed = false;
    DbError m_cause;
};

using ReadDone = ReadResult<void>;

} // namespace arq::db
