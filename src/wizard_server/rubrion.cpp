// The library's C interface over clsRubrion. Nothing but these functions is
// visible outside the library, and no C++ type crosses it.
#define RUBRION_BUILDING
#include "wizard_server/rubrion.h"
#include "wizard_server/clsRubrion.h"

#include <cstring>
#include <new>
#include <string>

// The object behind the opaque C handle. The two std::string members hold UTF-8 copies of the
// QString properties, so that the pointers the getters return stay valid after the call.
struct rubrion_object {
    arq::server::clsRubrion cls;
    std::string connection;
    std::string sql;
};

namespace {
// One text per thread, so a failure on one thread does not replace the text another thread reads.
thread_local std::string g_lastError;

// Hands the code back, so that a caller can record the text and return in one statement.
int fail(int code, const QString& text)
{
    g_lastError = text.toStdString();
    return code;
}
int ok()
{
    g_lastError.clear();
    return RUBRION_OK;
}
int nullObject()
{
    return fail(RUBRION_E_INVALIDARG, QStringLiteral("The Rubrion object is null."));
}
// Stores a text property (null is the empty text) and the copy its getter hands out.
int setProperty(rubrion_object* object, QString arq::server::clsRubrion::*property,
                std::string rubrion_object::*copy, const char* text)
{
    if (!object)
        return nullObject();
    // The QString is filled before the copy is replaced, so text may be the pointer the getter
    // returned earlier. The copy is made from the QString, so bytes that are not valid UTF-8 come
    // back as replacement characters.
    object->cls.*property = QString::fromUtf8(text ? text : "");
    object->*copy = (object->cls.*property).toStdString();
    return ok();
}
} // namespace

extern "C" {

int rubrion_create(const char* progid, int interface_version, rubrion_object** out)
{
    if (!out)
        return fail(RUBRION_E_INVALIDARG, QStringLiteral("No place for the new object was given."));
    *out = nullptr;
    // *out is already null here, so each failure below leaves the caller without a stale pointer.
    if (!progid)
        return fail(RUBRION_E_INVALIDARG, QStringLiteral("No ProgID was given."));
    if (std::strcmp(progid, RUBRION_PROGID) != 0)
        return fail(RUBRION_E_CLASSNOTREG, QStringLiteral("Class not registered: ") + QString::fromUtf8(progid));
    // Only an equal version is accepted; a lower one is refused as well.
    if (interface_version != RUBRION_INTERFACE_VERSION)
        return fail(RUBRION_E_VERSION, QStringLiteral("Interface version %1 is not supported; this library offers version %2.")
                                           .arg(interface_version)
                                           .arg(RUBRION_INTERFACE_VERSION));
    *out = new (std::nothrow) rubrion_object;
    if (!*out)
        return fail(RUBRION_E_OUTOFMEMORY, QStringLiteral("Out of memory."));
    return ok();
}

void rubrion_destroy(rubrion_object* object)
{
    delete object;
    // This wipes the reason of an earlier failure, so a client reads rubrion_last_error() before
    // destroying the object.
    g_lastError.clear();
}

int rubrion_set_connection_string(rubrion_object* object, const char* text)
{
    return setProperty(object, &arq::server::clsRubrion::ConnectionString, &rubrion_object::connection, text);
}

const char* rubrion_get_connection_string(const rubrion_object* object)
{
    // A null object gives null without recording an error; the last error text is left as it was.
    return object ? object->connection.c_str() : nullptr;
}

int rubrion_set_sql_string(rubrion_object* object, const char* text)
{
    return setProperty(object, &arq::server::clsRubrion::SQLString, &rubrion_object::sql, text);
}

const char* rubrion_get_sql_string(const rubrion_object* object)
{
    return object ? object->sql.c_str() : nullptr;
}

int rubrion_start(rubrion_object* object)
{
    if (!object)
        return nullObject();
    QString error;
    // A std::exception becomes RUBRION_E_FAILED with its text, so that it does not pass into the C
    // caller.
    try {
        const int rc = object->cls.start(&error);
        return rc == RUBRION_OK ? ok() : fail(rc, error);
    } catch (const std::exception& e) {
        return fail(RUBRION_E_FAILED, QString::fromUtf8(e.what()));
    }
}

const char* rubrion_last_error(void)
{
    // Points into this thread's string, which the next recorded failure or success changes; a
    // client that keeps the text copies it.
    return g_lastError.c_str();
}

} // extern "C"
