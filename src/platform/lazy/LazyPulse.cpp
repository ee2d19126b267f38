// libpulse, opened when the first clip is played (the audio notice): the functions of it
// that the program calls.
#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include "platform/lazy/LazyLibrary.h"

namespace {
// The name carries the version of the binary interface, so a libpulse with an incompatible
// interface is not picked up; the plain libpulse.so usually comes only with the development
// package. The unnamed namespace keeps the object private to this file, and PULSE passes it in
// each forward, so the rows below share this one object.
velkaro::lazy::LazyLibrary libpulse("libpulse.so.0");
}

// Fixes the library, so that a row gives just the result type, the function name, the parameter
// list and the argument names. Both lists stand in parentheses because the preprocessor splits
// macro arguments at bare commas: (m, waitForAccept) arrives as one argument, not two. A parameter
// called name, as in pa_stream_new_with_proplist, does not clash with the macro's own name, since
// substituted text is not searched again for macro parameters.
#define PULSE(result, name, parameters, arguments) \
    VELKARO_LAZY_FORWARD(libpulse, result, name, parameters, arguments)

// A row repeats a declaration from the pulse headers, so its types must agree with them, and the
// second list must keep the order of the first. A slip between parameters of one type still
// compiles: (p, value, key) would make pa_proplist_sets store the two strings the wrong way round.
// Once the loop thread runs, libpulse expects other threads to hold pa_threaded_mainloop_lock
// around context, stream and operation calls.
PULSE(pa_threaded_mainloop*, pa_threaded_mainloop_new, (), ())
PULSE(void, pa_threaded_mainloop_free, (pa_threaded_mainloop * m), (m))
PULSE(int, pa_threaded_mainloop_start, (pa_threaded_mainloop * m), (m))
PULSE(void, pa_threaded_mainloop_stop, (pa_threaded_mainloop * m), (m))
PULSE(void, pa_threaded_mainloop_lock, (pa_threaded_mainloop * m), (m))
PULSE(void, pa_threaded_mainloop_unlock, (pa_threaded_mainloop * m), (m))
PULSE(void, pa_threaded_mainloop_wait, (pa_threaded_mainloop * m), (m))
PULSE(void, pa_threaded_mainloop_signal, (pa_threaded_mainloop * m, int waitForAccept),
      (m, waitForAccept))
PULSE(pa_mainloop_api*, pa_threaded_mainloop_get_api, (pa_threaded_mainloop * m), (m))

PULSE(pa_context*, pa_context_new_with_proplist,
      (pa_mainloop_api * api, const char* name, const pa_proplist* properties),
      (api, name, properties))
PULSE(int, pa_context_connect,
      (pa_context * c, const char* server, pa_context_flags_t flags, const pa_spawn_api* spawn),
      (c, server, flags, spawn))
PULSE(void, pa_context_disconnect, (pa_context * c), (c))
PULSE(pa_context_state_t, pa_context_get_state, (const pa_context* c), (c))
PULSE(void, pa_context_set_state_callback,
      (pa_context * c, pa_context_notify_cb_t callback, void* data), (c, callback, data))
PULSE(pa_time_event*, pa_context_rttime_new,
      (const pa_context* c, pa_usec_t usec, pa_time_event_cb_t callback, void* data),
      (c, usec, callback, data))
PULSE(void, pa_context_unref, (pa_context * c), (c))

PULSE(void, pa_operation_cancel, (pa_operation * o), (o))
PULSE(void, pa_operation_unref, (pa_operation * o), (o))

PULSE(pa_proplist*, pa_proplist_new, (), ())
PULSE(void, pa_proplist_free, (pa_proplist * p), (p))
PULSE(int, pa_proplist_sets, (pa_proplist * p, const char* key, const char* value), (p, key, value))

PULSE(pa_usec_t, pa_rtclock_now, (), ())
PULSE(size_t, pa_usec_to_bytes, (pa_usec_t usec, const pa_sample_spec* spec), (usec, spec))

PULSE(pa_stream*, pa_stream_new_with_proplist,
      (pa_context * c, const char* name, const pa_sample_spec* spec, const pa_channel_map* map,
       pa_proplist* properties),
      (c, name, spec, map, properties))
PULSE(int, pa_stream_connect_playback,
      (pa_stream * s, const char* device, const pa_buffer_attr* attr, pa_stream_flags_t flags,
       const pa_cvolume* volume, pa_stream* syncStream),
      (s, device, attr, flags, volume, syncStream))
PULSE(int, pa_stream_disconnect, (pa_stream * s), (s))
PULSE(pa_operation*, pa_stream_drain, (pa_stream * s, pa_stream_success_cb_t callback, void* data),
      (s, callback, data))
PULSE(pa_stream_state_t, pa_stream_get_state, (const pa_stream* s), (s))
PULSE(void, pa_stream_set_state_callback,
      (pa_stream * s, pa_stream_notify_cb_t callback, void* data), (s, callback, data))
PULSE(void, pa_stream_set_write_callback,
      (pa_stream * s, pa_stream_request_cb_t callback, void* data), (s, callback, data))
PULSE(size_t, pa_stream_writable_size, (const pa_stream* s), (s))
PULSE(int, pa_stream_write,
      (pa_stream * s, const void* data, size_t bytes, pa_free_cb_t freeData, int64_t offset,
       pa_seek_mode_t seek),
      (s, data, bytes, freeData, offset, seek))
PULSE(void, pa_stream_unref, (pa_stream * s), (s))
