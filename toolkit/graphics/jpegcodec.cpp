// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpegcodec.h"

#include <QSysInfo>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

int JPEGOutOfMemoryError() {
    return JERR_OUT_OF_MEMORY;
}

namespace {

// libjpeg's pixel layouts that are QImage::Format_RGB32 in memory; libjpeg
// sets the X byte to 0xFF.
constexpr J_COLOR_SPACE kRGB32Space =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Rows handed to libjpeg per jpeg_read_scanlines call.
constexpr int kRowBatch = 8;

// A crop must leave this many iMCUs beyond the wanted columns on either side:
// fancy upsampling treats the crop's edge as the picture's edge, and block
// smoothing reads the DC values of two blocks on each side of a block.
constexpr int kCropMarginMCUs = 3;

struct TErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg's error exit: never returns, jumps back to the function that set up
// the object. Only C frames and our trivially destructible ones lie between.
void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TErrorManager*>(info->err)->jump, 1);
}

// Warnings are counted and otherwise ignored; nothing is printed.
void EmitMessage(j_common_ptr info, int level) {
    if (level < 0)
        ++info->err->num_warnings;
}

void OutputMessage(j_common_ptr) {}

// The blocks that one pass of the current scan goes over.
qint64 ScanBlocks(j_decompress_ptr info) {
    qint64 blocks = 0;
    for (int c = 0; c < info->comps_in_scan; ++c) {
        const jpeg_component_info* component = info->cur_comp_info[c];
        blocks += qint64(component->width_in_blocks) * qint64(component->height_in_blocks);
    }
    return blocks;
}

// The blocks that a stream of `size` bytes can hold (see kJPEGFreeBlocks).
// Sizes beyond a terabyte count as one, which no header can outgrow.
qint64 BlocksAllowed(unsigned long size) {
    return qint64(std::min<quint64>(size, 1ULL << 40)) * 8 + kJPEGFreeBlocks;
}

// The progress monitor and what it has counted of the scans so far, with the
// limits that the stream's size sets; zeroed with the decompressor that holds it.
struct TScanCount {
    jpeg_progress_mgr pub;
    int scan;
    qint64 blocks;
    qint64 frameBlocks; // the most blocks that the frame may have
    qint64 scanBlocks;  // the most blocks that the scans may come to
};

// Stops a stream that keeps on starting new scans, or whose scans together
// go over too many blocks. libjpeg calls this at least once per row of a
// scan, so each new scan is seen before its second row is decoded.
void LimitScans(j_common_ptr common) {
    if (!common->is_decompressor)
        return;
    const auto info = reinterpret_cast<j_decompress_ptr>(common);
    auto* count = reinterpret_cast<TScanCount*>(info->progress);
    if (info->input_scan_number == count->scan)
        return;
    count->scan = info->input_scan_number;
    count->blocks += ScanBlocks(info);
    if (count->scan > kJPEGMaxScans || count->blocks > count->scanBlocks)
        ERREXIT(info, JERR_BAD_PROGRESSION);
}

jpeg_error_mgr* InstallErrorManager(TErrorManager& error) {
    jpeg_std_error(&error.pub);
    error.pub.error_exit = ErrorExit;
    error.pub.emit_message = EmitMessage;
    error.pub.output_message = OutputMessage;
    return &error.pub;
}

// The blocks of all components of the frame, without the padding to whole MCUs
// (a scan of one component codes none of it).
qint64 FrameBlocks(j_decompress_ptr info) {
    qint64 blocks = 0;
    for (int c = 0; c < info->num_components; ++c) {
        const jpeg_component_info& component = info->comp_info[c];
        blocks += qint64(component.width_in_blocks) * qint64(component.height_in_blocks);
    }
    return blocks;
}

// The checks of a header read, in their order: the picture's pixels, then
// whether the stream's bytes can hold its blocks at all.
int RefusedFrame(j_decompress_ptr info) {
    if (qint64(info->image_width) * qint64(info->image_height) > kJPEGMaxPixels)
        return JERR_IMAGE_TOO_BIG;
    if (FrameBlocks(info) > reinterpret_cast<const TScanCount*>(info->progress)->frameBlocks)
        return JERR_INPUT_EOF;
    return 0;
}

using TDecompressWork = int (*)(j_decompress_ptr info, void* context);

// A decompressor and what libjpeg keeps pointers to, owned by the frame that
// calls RunDecompressor, so that no local of the function with the setjmp
// changes after it.
struct TDecompressor {
    jpeg_decompress_struct info;
    TErrorManager error;
    TScanCount progress;
};

// The one place where libjpeg's error jump lands for a decompressor: creates
// it over the bytes, runs `work` on it and destroys it, also after an error.
int RunDecompressor(TDecompressor& d, const uchar* data, unsigned long size, TDecompressWork work,
                    void* context) noexcept {
    std::memset(&d, 0, sizeof d);
    d.info.err = InstallErrorManager(d.error);
    if (setjmp(d.error.jump) != 0) {
        jpeg_destroy_decompress(&d.info);
        return d.error.pub.msg_code;
    }
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = kJPEGMaxMemory;
    d.progress.pub.progress_monitor = LimitScans;
    d.progress.frameBlocks = BlocksAllowed(size);
    d.progress.scanBlocks =
        std::min(kJPEGMaxScanBlocks, kJPEGMaxPassesPerBlock * d.progress.frameBlocks);
    d.info.progress = &d.progress.pub;
    jpeg_mem_src(&d.info, data, size);
    const int result = work(&d.info, context);
    jpeg_destroy_decompress(&d.info);
    return result;
}

// Runs a decompressor over the bytes of a stream held in memory.
int Decompress(const uchar* data, qsizetype size, TDecompressWork work, void* context,
               int* warnings) noexcept {
    if (size < 0 || quint64(size) > quint64(static_cast<unsigned long>(-1)))
        return JERR_IMAGE_TOO_BIG;
    TDecompressor decompressor;
    const int result =
        RunDecompressor(decompressor, data, static_cast<unsigned long>(size), work, context);
    if (warnings != nullptr)
        *warnings = int(decompressor.error.pub.num_warnings);
    return result;
}

// What libjpeg will allocate for a decoding, from the header: a file of more
// than one scan keeps the coefficients of the whole picture (2 bytes each,
// every component padded to whole iMCUs); every decoding keeps some rows of
// samples and of output, a few hundred bytes per column at the most, and tables.
qint64 DecoderBytesFor(j_decompress_ptr info) {
    qint64 coefficients = 0;
    if (info->progressive_mode || info->comps_in_scan < info->num_components) {
        for (int c = 0; c < info->num_components; ++c) {
            const jpeg_component_info& component = info->comp_info[c];
            const qint64 columns =
                (qint64(component.width_in_blocks) + component.h_samp_factor - 1) /
                component.h_samp_factor * component.h_samp_factor;
            const qint64 rows = (qint64(component.height_in_blocks) + component.v_samp_factor - 1) /
                                component.v_samp_factor * component.v_samp_factor;
            coefficients += columns * rows * DCTSIZE2 * qint64(sizeof(JCOEF));
        }
    }
    const qint64 rows = (qint64(info->image_width) + 64) * 64 * std::max(info->num_components, 4);
    return std::min<qint64>(coefficients, kJPEGMaxMemory) + rows + 1024 * 1024;
}

int HeaderWork(j_decompress_ptr info, void* context) {
    jpeg_read_header(info, TRUE);
    if (const int refused = RefusedFrame(info))
        return refused;
    auto* header = static_cast<TJPEGHeader*>(context);
    header->Width = int(info->image_width);
    header->Height = int(info->image_height);
    header->DecoderBytes = DecoderBytesFor(info);
    return 0;
}

struct TDecodeJob {
    const TJPEGWindow* window;
    TJPEGRowSink* sink;
};

// Crops the output to the window's columns with a margin, when that leaves
// out anything at all. Returns the first column that the output rows hold.
int CropToWindow(j_decompress_ptr info, const TJPEGWindow& window) {
    const int margin = kCropMarginMCUs * info->max_h_samp_factor * info->min_DCT_scaled_size;
    const int width = int(info->output_width);
    const int left = std::clamp(window.FirstColumn - margin, 0, width);
    const int right = std::clamp(window.EndColumn + margin, left, width);
    if ((left == 0 && right == width) || left == right)
        return 0;
    JDIMENSION offset = JDIMENSION(left);
    JDIMENSION columns = JDIMENSION(right - left);
    jpeg_crop_scanline(info, &offset, &columns);
    return int(offset);
}

int DecodeWork(j_decompress_ptr info, void* context) {
    const auto* job = static_cast<TDecodeJob*>(context);
    const int endRow = job->window->EndRow;
    jpeg_read_header(info, TRUE);
    if (const int refused = RefusedFrame(info))
        return refused;
    info->out_color_space = kRGB32Space;
    info->do_fancy_upsampling = TRUE;
    info->do_block_smoothing = TRUE;
    info->dct_method = JDCT_FLOAT;
    jpeg_start_decompress(info);
    const int firstColumn = CropToWindow(info, *job->window);
    const int columns = int(info->output_width);
    const int rows = std::min(endRow, int(info->output_height));

    // The decoder's own rows, in libjpeg's pool, freed with the object. Each
    // starts one pixel into its aligned block: libjpeg-turbo's colour
    // conversion writes aligned rows past the cache (non-temporal stores), and
    // the sink reads these rows back at once.
    const JSAMPARRAY buffer = (*info->mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
        JDIMENSION(columns + 1) * JDIMENSION(sizeof(quint32)), kRowBatch);
    for (int i = 0; i < kRowBatch; ++i)
        buffer[i] += sizeof(quint32);
    JSAMPROW targets[kRowBatch];
    while (int(info->output_scanline) < rows) {
        const int row = int(info->output_scanline);
        const int batch = std::min(kRowBatch, rows - row);
        for (int i = 0; i < batch; ++i) {
            quint32* direct = job->sink->RowTarget(row + i, firstColumn, columns);
            targets[i] = direct != nullptr ? reinterpret_cast<JSAMPROW>(direct) : buffer[i];
        }
        const int read = int(jpeg_read_scanlines(info, targets, JDIMENSION(batch)));
        if (read == 0)
            return JERR_INPUT_EOF; // a memory source never suspends; never leave rows unwritten
        for (int i = 0; i < read; ++i) {
            if (targets[i] == buffer[i])
                job->sink->RowDecoded(row + i, reinterpret_cast<const quint32*>(buffer[i]),
                                      firstColumn, columns);
        }
    }
    // Stopping early is fine: destroying the object aborts the decompression.
    return 0;
}

struct TEncodeJob {
    const uchar* pixels;
    qsizetype bytesPerLine;
    int width;
    int height;
    int quality;
};

int CompressWork(j_compress_ptr info, const TEncodeJob& job) {
    info->image_width = JDIMENSION(std::max(job.width, 0));
    info->image_height = JDIMENSION(std::max(job.height, 0));
    info->input_components = 4;
    info->in_color_space = kRGB32Space;
    jpeg_set_defaults(info);
    // The defaults already give JFIF 1.01, YCbCr 2x2/1x1/1x1, standard tables
    // and no restarts; they are spelled out so that no library default can
    // change the poster format.
    jpeg_set_colorspace(info, JCS_YCbCr);
    info->comp_info[0].h_samp_factor = 2;
    info->comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        info->comp_info[c].h_samp_factor = 1;
        info->comp_info[c].v_samp_factor = 1;
    }
    info->write_JFIF_header = TRUE;
    info->JFIF_major_version = 1;
    info->JFIF_minor_version = 1;
    info->density_unit = 0;
    info->X_density = 1;
    info->Y_density = 1;
    info->optimize_coding = FALSE;
    info->restart_interval = 0;
    info->restart_in_rows = 0;
    info->dct_method = JDCT_FLOAT;
    jpeg_set_quality(info, job.quality, TRUE);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        auto row =
            const_cast<JSAMPROW>(job.pixels + qsizetype(info->next_scanline) * job.bytesPerLine);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return 0;
}

struct TCompressor {
    jpeg_compress_struct info;
    TErrorManager error;
};

// The one place where libjpeg's error jump lands for a compressor.
int RunCompressor(TCompressor& c, const TEncodeJob& job, unsigned char** encoded,
                  unsigned long* encodedSize) noexcept {
    std::memset(&c, 0, sizeof c);
    c.info.err = InstallErrorManager(c.error);
    if (setjmp(c.error.jump) != 0) {
        jpeg_destroy_compress(&c.info);
        return c.error.pub.msg_code;
    }
    jpeg_create_compress(&c.info);
    jpeg_mem_dest(&c.info, encoded, encodedSize);
    const int result = CompressWork(&c.info, job);
    jpeg_destroy_compress(&c.info);
    return result;
}

} // namespace

int ReadJPEGHeader(const uchar* data, qsizetype size, TJPEGHeader& header) noexcept {
    return Decompress(data, size, HeaderWork, &header, nullptr);
}

int DecodeJPEG(const uchar* data, qsizetype size, const TJPEGWindow& window, TJPEGRowSink& sink,
               int* warnings) noexcept {
    TDecodeJob job{&window, &sink};
    return Decompress(data, size, DecodeWork, &job, warnings);
}

int EncodeJPEG(const uchar* pixels, qsizetype bytesPerLine, int width, int height, int quality,
               unsigned char*& encoded, unsigned long& encodedSize) noexcept {
    encoded = nullptr;
    encodedSize = 0;
    TCompressor compressor;
    return RunCompressor(compressor, {pixels, bytesPerLine, width, height, quality}, &encoded,
                         &encodedSize);
}
