/*
 * Plays a metafile into an in-memory gd image through one libwmf API object: open the bytes, scan
 * for the bounds, work out the size, play. A step that fails skips the rest and leaves the result
 * at 0.
 */
#include "bench/LibwmfBaseline.h"

// libwmf's headers define macros (U8, U16...) that clash with names in Qt's: after every Qt header.
#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace velmora::bench {

qint64 drawWithLibwmf(const QByteArray& wmf)
{
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    if (wmf_api_create(&api, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL, &options) != wmf_E_None)
        return 0;
    // libwmf takes a non-const buffer; data() detaches this copy, so the caller's bytes stay
    // untouched.
    QByteArray records = wmf;
    wmfD_Rect bounds{};
    unsigned width = 0;
    unsigned height = 0;
    qint64 drawn = 0;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(records.data()), long(records.size())) ==
            wmf_E_None &&
        wmf_scan(api, 0, &bounds) == wmf_E_None &&
        wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None) {
        // The device needs the bounds and size found above before wmf_play draws; an 800 by 600
        // image then returns 480000.
        wmf_gd_t* device = WMF_GD_GetData(api);
        device->type = wmf_gd_image;
        device->bbox = bounds;
        device->width = width;
        device->height = height;
        if (wmf_play(api, 0, &bounds) == wmf_E_None && device->gd_image &&
            wmf_gd_image_pixels(device->gd_image))
            drawn = qint64(width) * height;
    }
    wmf_api_destroy(api);
    return drawn;
}

} // namespace velmora::bench
