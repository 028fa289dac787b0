/*
 * Holds three small helpers: conversion between screen pixels and 96-dpi units, a list of file
 * records that can be written out as text, and a set of names tested without regard to case. The
 * conversions use the metrics last taken by RESETMetrics.
 */
#include "base/SmallCollections.h"

#include <ctime>

#include "platform/numeric/Rounding.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {

// At 144 dpi a size of 10 becomes 10 * 144 / 96 = 15, and UnScaleX turns 15 back into 10.
std::int32_t CDPI_Class::ScaleX(std::int32_t size) const { return MulDiv(size, dpiX_, 96); }
std::int32_t CDPI_Class::ScaleY(std::int32_t size) const { return MulDiv(size, dpiY_, 96); }
std::int32_t CDPI_Class::UnScaleX(std::int32_t size) const { return MulDiv(size, 96, dpiX_); }
std::int32_t CDPI_Class::UnScaleY(std::int32_t size) const { return MulDiv(size, 96, dpiY_); }
std::int32_t CDPI_Class::ScaledScreenWidth() const { return MulDiv(screenW_, 96, dpiX_); }
std::int32_t CDPI_Class::ScaledScreenHeight() const { return MulDiv(screenH_, 96, dpiY_); }

bool CDPI_Class::IsResolutionAtLeast(std::int32_t cxMin, std::int32_t cyMin) const {
    // The minimum is in 96-dpi units: 1920 by 1080 pixels at 144 dpi count as 1280 by 720.
    return ScaledScreenWidth() >= cxMin && ScaledScreenHeight() >= cyMin;
}

// A point is 1/72 inch, so 9 points at 96 dpi are 12 pixels.
std::int32_t CDPI_Class::PointsToPixels(std::int32_t pt) const { return MulDiv(pt, dpiY_, 72); }

void CDPI_Class::RESETMetrics() {
    const auto screen = ui::Ui().Screen();
    // With no screen to ask, the previous metrics stay in force.
    if (!screen) return;
    dpiX_ = screen->dpiX;
    dpiY_ = screen->dpiY;
    screenW_ = screen->widthPx;
    screenH_ = screen->heightPx;
}

// One row per file, fields parted by tabs and rows ended by CR LF, with the date in local time and
// the locale's short form.
std::string PCFiles::GetExcellStr() const {
    std::string out;
    for (const auto& f : files_) {
        const std::time_t t = std::chrono::system_clock::to_time_t(f->FileDate);
        std::tm tm{};
        localtime_r(&t, &tm);
        char date[64];
        // When strftime returns 0 the buffer's contents are unspecified, so it is made an empty
        // text.
        if (std::strftime(date, sizeof date, "%x", &tm) == 0) date[0] = '\0';
        out += f->FilePath + "\t" + f->FileName + "\t" + date + "\t" + std::to_string(f->FileSize) + "\r\n";
    }
    return out;
}

std::shared_ptr<PCFile> PCFiles::Add(std::shared_ptr<PCFile> NewPCFile) {
    // The list shares the record with the caller, so later changes to it show here too. It must
    // not be null, since GetExcellStr reads through each entry.
    files_.push_back(NewPCFile);
    return NewPCFile;
}

std::shared_ptr<PCFile> PCFiles::Item(std::int32_t Index) const {
    // Index counts from 1, so 0 and Count() + 1 both give nullptr.
    if (Index < 1 || Index > Count()) return nullptr;
    return files_[static_cast<std::size_t>(Index - 1)];
}

// Names are stored in lower case, so Contains has to lower only the name it is asked for. A name
// added twice is kept twice, with no effect on the answer.
void util_CheckCollection::AddItem(const std::string& name) { names_.push_back(text::ToLower(name)); }

bool util_CheckCollection::Contains(const std::string& name) const {
    const std::string lower = text::ToLower(name);
    for (const auto& n : names_) {
        if (n == lower) return true;
    }
    return false;
}

}  // namespace mvr
