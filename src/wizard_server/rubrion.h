/*
 * Rubrion: the Arquebel report wizard for other programs.
 *
 * librubrion.so offers one creatable class, "rubrion.clsRubrion", through
 * this plain C interface. A client loads the library with dlopen(), finds
 * the functions with dlsym() (the RUBRION_*_SYMBOL names and the *_fn types
 * below), creates an object for the ProgID and the interface version it was
 * written for, sets its properties and calls rubrion_start(), which opens
 * the collection and shows the wizard window modeless.
 *
 * Threads: every call runs on the caller's thread. rubrion_start() needs a
 * Qt GUI application (QApplication) on that thread, whose event loop runs
 * while the wizard is open; without one it fails with RUBRION_E_NOAPP.
 *
 * Texts are UTF-8. A text returned by the library belongs to it: a property
 * stays valid until the property is set again or the object is destroyed,
 * the last error until the next call of this interface on the same thread.
 */
#ifndef RUBRION_H
#define RUBRION_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(RUBRION_BUILDING)
#define RUBRION_API __attribute__((visibility("default")))
#else
#define RUBRION_API
#endif

/* The only class the library offers, and the interface this header describes. */
#define RUBRION_PROGID "rubrion.clsRubrion"
#define RUBRION_INTERFACE_VERSION 1

/* Results. */
#define RUBRION_OK 0
#define RUBRION_E_INVALIDARG (-1)   /* a null object or pointer argument */
#define RUBRION_E_CLASSNOTREG (-2)  /* no class of that ProgID */
#define RUBRION_E_VERSION (-3)      /* the interface version is not offered */
#define RUBRION_E_NOAPP (-4)        /* no QApplication on the calling thread */
#define RUBRION_E_NOCOLLECTION (-5) /* the collection database was not found */
#define RUBRION_E_FAILED (-6)       /* the collection could not be opened or the wizard not started */
#define RUBRION_E_OUTOFMEMORY (-7)

typedef struct rubrion_object rubrion_object;

/* Creates an object of the class named by progid for the given interface
 * version. On success *out holds the object; otherwise *out is null. */
RUBRION_API int rubrion_create(const char* progid, int interface_version, rubrion_object** out);
/* Releases the object (null is allowed). The wizard window, if open, stays. */
RUBRION_API void rubrion_destroy(rubrion_object* object);

/* ConnectionString: the collection database the wizard opens, as a file
 * path or as "Data Source=<path>". Empty: arqb.db in the user's Arquebel
 * data folder. Get returns the last text set ("" when none); null on a
 * null object. */
RUBRION_API int rubrion_set_connection_string(rubrion_object* object, const char* text);
RUBRION_API const char* rubrion_get_connection_string(const rubrion_object* object);

/* SQLString: kept for the client and returned as set; the wizard builds
 * its own report query. */
RUBRION_API int rubrion_set_sql_string(rubrion_object* object, const char* text);
RUBRION_API const char* rubrion_get_sql_string(const rubrion_object* object);

/* Opens the collection and shows the wizard with a new report (an open
 * wizard window is brought forward). Returns at once; the window stays. */
RUBRION_API int rubrion_start(rubrion_object* object);

/* The text of the last failure of this interface on the calling thread,
 * "" after a call that succeeded. Never null. */
RUBRION_API const char* rubrion_last_error(void);

/* For dlsym(). */
#define RUBRION_CREATE_SYMBOL "rubrion_create"
#define RUBRION_DESTROY_SYMBOL "rubrion_destroy"
#define RUBRION_SET_CONNECTION_STRING_SYMBOL "rubrion_set_connection_string"
#define RUBRION_GET_CONNECTION_STRING_SYMBOL "rubrion_get_connection_string"
#define RUBRION_SET_SQL_STRING_SYMBOL "rubrion_set_sql_string"
#define RUBRION_GET_SQL_STRING_SYMBOL "rubrion_get_sql_string"
#define RUBRION_START_SYMBOL "rubrion_start"
#define RUBRION_LAST_ERROR_SYMBOL "rubrion_last_error"

typedef int (*rubrion_create_fn)(const char*, int, rubrion_object**);
typedef void (*rubrion_destroy_fn)(rubrion_object*);
typedef int (*rubrion_set_text_fn)(rubrion_object*, const char*);
typedef const char* (*rubrion_get_text_fn)(const rubrion_object*);
typedef int (*rubrion_start_fn)(rubrion_object*);
typedef const char* (*rubrion_last_error_fn)(void);

#ifdef __cplusplus
}
#endif

#endif /* RUBRION_H */
