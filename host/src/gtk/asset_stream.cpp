#include "asset_stream.hpp"

#include <utility>

namespace host {

namespace {

struct AssetStream {
    GInputStream parent;
    AssetReader* reader;  // gone once the stream is closed
};

struct AssetStreamClass {
    GInputStreamClass parent_class;
};

void asset_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(AssetStream, asset_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, asset_stream_pollable_init))

AssetStream* as_asset_stream(gpointer stream) {
    return G_TYPE_CHECK_INSTANCE_CAST(stream, asset_stream_get_type(), AssetStream);
}

void drop_reader(AssetStream* stream) {
    delete stream->reader;
    stream->reader = nullptr;
}

gssize read_piece(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
    auto got = as_asset_stream(stream)->reader->read({static_cast<std::uint8_t*>(buffer), count});
    if (!got) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "the embedded file does not decode");
        return -1;
    }
    return static_cast<gssize>(*got);
}

// Closing frees the decoder's window at once, also when the reading side gives up early.
gboolean close_stream(GInputStream* stream, GCancellable*, GError**) {
    drop_reader(as_asset_stream(stream));
    return TRUE;
}

void finalize(GObject* object) {
    drop_reader(as_asset_stream(object));
    G_OBJECT_CLASS(asset_stream_parent_class)->finalize(object);
}

void asset_stream_class_init(AssetStreamClass* type) {
    G_OBJECT_CLASS(type)->finalize = finalize;
    G_INPUT_STREAM_CLASS(type)->read_fn = read_piece;
    G_INPUT_STREAM_CLASS(type)->close_fn = close_stream;
}

void asset_stream_init(AssetStream* stream) { stream->reader = nullptr; }

// Always readable, as a stream from memory is, so WebKit's reads are answered at once on the
// main thread instead of one worker thread hop per piece.
gboolean can_poll(GPollableInputStream*) { return TRUE; }
gboolean is_readable(GPollableInputStream*) { return TRUE; }

GSource* ready_source(GPollableInputStream* stream, GCancellable* cancellable) {
    GSource* ready = g_timeout_source_new(0);
    GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
    g_source_unref(ready);
    return source;
}

void asset_stream_pollable_init(GPollableInputStreamInterface* iface) {
    iface->can_poll = can_poll;
    iface->is_readable = is_readable;
    iface->create_source = ready_source;
}

} // namespace

GInputStream* asset_stream_new(AssetReader reader) {
    auto* stream = as_asset_stream(g_object_new(asset_stream_get_type(), nullptr));
    stream->reader = new AssetReader(std::move(reader));
    return G_INPUT_STREAM(stream);
}

} // namespace host
