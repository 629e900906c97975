// Renders the game's story clips from its own SVG art and encodes them as MPEG-4 Part 2 in MP4,
// with encoders and decoders built into FFmpeg itself. See README.md beside this file.
//   make_clips ASSETS_DIR                     - writes every clip to ASSETS_DIR/video/
//   make_clips ASSETS_DIR --frame CLIP N OUT  - writes frame N of a clip as PNG (test references)
// Bit-exact flags keep the files the same from run to run on one FFmpeg version.

#include <cairo.h>
#include <librsvg/rsvg.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a table of clips into pictures and then into video, one frame at a time. Each frame number
// becomes a time in seconds, each layer's function turns that time into a position and opacity,
// and Renderer paints the layers into a single cairo surface that is reused for the next frame.
// Encode reads that surface straight after each Draw, converts it to YUV and passes it through the
// encoder, while Drain moves finished packets into the MP4. The still-frame mode uses the same
// drawing path, so a PNG shows a frame as it was before colour conversion and compression.
constexpr int kWidth = 360;
constexpr int kHeight = 640;
constexpr int kFps = 30;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// Eases in and out with zero slope at both ends: 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 stays
// 0.5. The clamp matters because the cubic turns back outside 0..1.
double Smooth(double t) {
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}
// 0 before a, 1 after b, smooth between.
double Ramp(double t, double a, double b) { return b <= a ? (t >= b ? 1 : 0) : Smooth((t - a) / (b - a)); }

// Frame pixels with the origin at the top left. The defaults fill the whole frame at full opacity,
// so a backdrop can return an empty Placement.
struct Placement {
    double x = 0, y = 0, w = kWidth, h = kHeight, alpha = 1;
};

// One picture of a clip: an SVG and where it stands at time t.
struct Layer {
    std::string svg;  // relative to the asset folder
    // A plain function pointer, so the lambdas in the table cannot capture; all they know is t and
    // the clip's length, both in seconds.
    Placement (*at)(double t, double length);
};

// Layers are painted in list order, so the first is the backdrop and later ones cover it.
struct Clip {
    std::string file;  // under video/
    double length;
    std::vector<Layer> layers;
    double fadeIn = 0.3, fadeOut = 0.3;
};

// Pans, zooms and characters sliding in, one table per clip.
std::vector<Clip> Clips() {
    return {
        {"splash.mp4",
         2.0,
         {{"art/startup/splash.svg",
           [](double, double) { return Placement{}; }},
          {"art/startup/ring_light.svg",
           [](double t, double) {
               double k = Ramp(t, 0.2, 1.0);  // a glow that grows behind the star
               // Grows from 120 to 320 pixels across; subtracting s / 2 keeps the centre fixed at
               // (180, 300).
               double s = 120 + 200 * k;
               return Placement{180 - s / 2, 300 - s / 2, s, s, 0.8 * k};
           }},
          {"art/startup/logo.svg",
           [](double t, double) {
               double k = Ramp(t, 0.4, 1.2);
               return Placement{50, 60 + 40 * (1 - k), 260, 130, k};
           }}},
         0.3,
         0.3},
        {"intro.mp4",
         6.0,
         {{"art/startup/intro.svg",
           [](double t, double len) {
               // Runs from 0 to -30. The picture is 390 wide, so even at -30 its right edge sits
               // at 360 and no black shows beside it.
               double pan = std::round(-30 * t / len);  // whole pixels: cheap to encode
               // Wider than the frame by 30 pixels, at the picture's own aspect (9:16).
               return Placement{pan, -27, kWidth + 30, (kWidth + 30) * 16.0 / 9, 1};
           }},
          {"art/startup/character_kelvra.svg",
           [](double t, double) {
               double k = Ramp(t, 0.8, 1.8);
               // Slides from x = -170, where the 165-wide picture ends 5 pixels left of the frame,
               // to x = 20.
               return Placement{-170 + 190 * k, 300, 165, 230, k};
           }},
          {"art/startup/character_orin.svg",
           [](double t, double) {
               double k = Ramp(t, 2.6, 3.6);
               // Goes from 365, just past the right edge, to 190. The other character ends up
               // covering 20 to 185, which leaves a 5 pixel gap between them.
               return Placement{kWidth - 10 * k - 165 * k + 5, 320, 165, 230, k};
           }},
          {"art/startup/logo.svg",
           [](double t, double) {
               double k = Ramp(t, 4.2, 5.0);
               return Placement{50, 40, 260, 130, k};
           }}},
         0.4,
         0.5},
        {"stage1_ending.mp4",
         4.0,
         {{"art/home/stages/Stage_1_photo.svg",
           [](double, double) { return Placement{}; }},
          {"content/characters/Kelvra_Happy.svg",
           [](double t, double) {
               double k = Ramp(t, 1.0, 2.0);
               return Placement{-160 + 190 * k, 380, 150, 150, k};
           }},
          {"content/characters/Roshan_Excited.svg",
           [](double t, double) {
               double k = Ramp(t, 1.8, 2.8);
               // Comes to rest at x = 180, exactly where the first character's right edge stops
               // (30 + 150).
               return Placement{kWidth + 10 - 190 * k, 390, 150, 150, k};
           }}},
         0.4,
         0.4},
        {"stage2_starting.mp4",
         4.0,
         {{"art/home/stages/Stage_2_blueprint.svg",
           [](double, double) { return Placement{}; }},
          {"art/home/stages/Stage_2_photo.svg",
           [](double t, double) {
               double k = Ramp(t, 2.2, 3.2);  // the plan turns into the room
               return Placement{0, 0, kWidth, kHeight, k};
           }},
          {"content/characters/Tavin_Excited.svg",
           [](double t, double) {
               double k = Ramp(t, 0.8, 1.8);
               return Placement{105, kHeight + 10 - 260 * k, 150, 150, k};
           }}},
         0.4,
         0.4},
    };
}

// Owns the surface, its drawing context and the parsed SVGs, and frees them together. Each picture
// is parsed once per Renderer, however many frames use it.
class Renderer {
public:
    explicit Renderer(std::string assets) : assets_(std::move(assets)) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cr_ = cairo_create(surface_);
    }
    ~Renderer() {
        for (auto& [name, handle] : handles_) g_object_unref(handle);
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }

    bool Draw(const Clip& clip, int frame) {
        const double t = double(frame) / kFps;
        // The surface still holds the previous frame. Painting it opaque black first also keeps
        // the result opaque wherever layers are translucent.
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_paint(cr_);
        for (const Layer& layer : clip.layers) {
            // Looked up before the opacity test, so a missing picture fails on the first frame
            // even if its layer only appears later.
            RsvgHandle* svg = Handle(layer.svg);
            if (!svg) return false;
            Placement p = layer.at(t, clip.length);
            // Moving pictures land on whole pixels, so their edges are not resampled differently
            // from frame to frame. Width and height stay fractional.
            p.x = std::round(p.x);
            p.y = std::round(p.y);
            if (p.alpha <= 0) continue;
            // The picture is drawn into a group and then blended once. Applying the opacity shape
            // by shape would let overlapping parts show through each other.
            cairo_push_group(cr_);
            RsvgRectangle viewport{p.x, p.y, p.w, p.h};
            GError* error = nullptr;
            if (!rsvg_handle_render_document(svg, cr_, &viewport, &error)) {
                std::fprintf(stderr, "%s: %s\n", layer.svg.c_str(), error ? error->message : "cannot draw");
                if (error) g_error_free(error);
                // Balances the push above, so the context is left usable on failure too.
                cairo_pop_group_to_source(cr_);
                return false;
            }
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, p.alpha);
        }
        // Fade from and to black.
        double fade = std::min(Ramp(t, 0, clip.fadeIn), 1 - Ramp(t, clip.length - clip.fadeOut, clip.length));
        if (fade < 1) {
            cairo_set_source_rgba(cr_, 0, 0, 0, 1 - fade);
            cairo_paint(cr_);
        }
        // Cairo must finish pending drawing before the pixels are read directly through Bgra().
        cairo_surface_flush(surface_);
        return true;
    }

    // Cairo's ARGB32 in memory is B, G, R, A on little-endian machines.
    const std::uint8_t* Bgra() const { return cairo_image_surface_get_data(surface_); }
    // Bytes per row, to be used instead of width * 4 because cairo chooses the row alignment.
    int Stride() const { return cairo_image_surface_get_stride(surface_); }
    bool SavePng(const std::string& path) { return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS; }

private:
    RsvgHandle* Handle(const std::string& svg) {
        auto it = handles_.find(svg);
        if (it != handles_.end()) return it->second;
        GError* error = nullptr;
        RsvgHandle* h = rsvg_handle_new_from_file((assets_ + "/" + svg).c_str(), &error);
        if (!h) {
            std::fprintf(stderr, "%s: %s\n", svg.c_str(), error ? error->message : "cannot read");
            if (error) g_error_free(error);
            return nullptr;
        }
        handles_[svg] = h;
        return h;
    }

    std::string assets_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    std::map<std::string, RsvgHandle*> handles_;
};

// Writes out whatever packets the encoder has ready. EAGAIN means it wants another frame and EOF
// that flushing is complete, so both count as success.
bool Drain(AVCodecContext* codec, AVFormatContext* out, AVStream* stream, AVPacket* packet) {
    for (;;) {
        int r = avcodec_receive_packet(codec, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // Encoder times count frames in 1/30 s, but the muxer may pick another unit when the
        // header is written. With a 1/15360 stream, time 2 would become 1024.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, so the loop can reuse it
        // without an unref.
        if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
}

// The order of setup matters: codec options come before opening, stream parameters are copied
// after it, and the header follows once the output file is open. The video folder must already
// exist.
bool Encode(const Clip& clip, const std::string& assets) {
    const std::string path = assets + "/video/" + clip.file;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVFormatContext* out = nullptr;
    if (!encoder || avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) < 0) return false;
    out->flags |= AVFMT_FLAG_BITEXACT;
    AVStream* stream = avformat_new_stream(out, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = kWidth;
    codec->height = kHeight;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = {1, kFps};
    codec->framerate = {kFps, 1};
    // A key frame at least every 60 frames, or two seconds.
    codec->gop_size = kFps * 2;
    codec->max_b_frames = 0;
    // QSCALE selects a constant quantiser, here 8, instead of a target bit rate, so file size
    // follows the content.
    codec->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    codec->global_quality = FF_QP2LAMBDA * 8;
    codec->thread_count = 1;
    // MP4 keeps the decoder setup in its header. This has to be set before opening, which is when
    // the encoder produces that data.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec, encoder, nullptr) < 0) return false;
    avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(out, nullptr) < 0) return false;

    AVFrame* frame = av_frame_alloc();
    frame->format = codec->pix_fmt;
    frame->width = kWidth;
    frame->height = kHeight;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    Renderer renderer(assets);
    const int frames = int(std::lround(clip.length * kFps));
    bool ok = sws != nullptr;
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a fresh one in that case, so the conversion does not overwrite pixels in use.
        ok = renderer.Draw(clip, i) && av_frame_make_writable(frame) >= 0;
        if (!ok) break;
        const std::uint8_t* src[1] = {renderer.Bgra()};
        int srcStride[1] = {renderer.Stride()};
        sws_scale(sws, src, srcStride, 0, kHeight, frame->data, frame->linesize);
        frame->pts = i;
        frame->quality = codec->global_quality;  // the fixed quantiser is read per frame
        ok = avcodec_send_frame(codec, frame) >= 0 && Drain(codec, out, stream, packet);
    }
    // A null frame tells the encoder that input has ended, and the last Drain collects what it
    // still holds. The trailer, which holds the MP4 index, must come after those packets.
    ok = ok && avcodec_send_frame(codec, nullptr) >= 0 && Drain(codec, out, stream, packet);
    ok = ok && av_write_trailer(out) >= 0;
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avio_closep(&out->pb);
    avformat_free_context(out);
    std::printf("%s %s (%d frames, %dx%d, %d fps)\n", ok ? "wrote" : "FAILED", path.c_str(), frames, kWidth, kHeight, kFps);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ASSETS_DIR [--frame CLIP N OUT.png]\n", argv[0]);
        return 2;
    }
    const std::string assets = argv[1];
    const auto clips = Clips();
    if (argc == 6 && std::strcmp(argv[2], "--frame") == 0) {
        for (const Clip& clip : clips) {
            // The clip can be named with or without its extension: both "intro" and "intro.mp4"
            // match.
            if (clip.file != argv[3] && clip.file != std::string(argv[3]) + ".mp4") continue;
            Renderer renderer(assets);
            // N is not checked against the clip's length; a frame before the start or past the end
            // comes out black through the fades.
            return renderer.Draw(clip, std::atoi(argv[4])) && renderer.SavePng(argv[5]) ? 0 : 1;
        }
        std::fprintf(stderr, "no clip %s\n", argv[3]);
        return 2;
    }
    bool ok = true;
    // Encode stands on the left of && so that the remaining clips are still written after one
    // fails, while the failure is kept for the exit code.
    for (const Clip& clip : clips) ok = Encode(clip, assets) && ok;
    return ok ? 0 : 1;
}
