#pragma once
// Screen scaling between design pixels at 96 DPI and the screen, the ordered
// file list of the plug-in folder search, and a case-insensitive set of names.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mvr {

class CDPI_Class {
public:
    CDPI_Class() { RESETMetrics(); }
    std::int32_t GetDpiX() const { return dpiX_; }
    std::int32_t GetDpiY() const { return dpiY_; }
    std::int32_t ScaleX(std::int32_t size) const;
    std::int32_t ScaleY(std::int32_t size) const;
    std::int32_t UnScaleX(std::int32_t size) const;
    std::int32_t UnScaleY(std::int32_t size) const;
    std::int32_t ScaledScreenWidth() const;
    std::int32_t ScaledScreenHeight() const;
    void ScaleRect() const {}
    bool IsResolutionAtLeast(std::int32_t cxMin, std::int32_t cyMin) const;
    std::int32_t PointsToPixels(std::int32_t pt) const;
    // Measures both resolutions again; without a screen they keep their values.
    void RESETMetrics();

private:
    std::int32_t dpiX_ = 0;
    std::int32_t dpiY_ = 0;
    std::int32_t screenW_ = 0;
    std::int32_t screenH_ = 0;
};

struct PCFile {
    std::string FileName;  // without folder
    std::string FilePath;  // the folder, with its trailing separator
    std::chrono::system_clock::time_point FileDate;
    std::int32_t FileSize = 0;
};

class PCFiles {
public:
    // One line per file: path, tab, name, tab, date (short form), tab, size, CR LF.
    std::string GetExcellStr() const;
    std::shared_ptr<PCFile> Add(std::shared_ptr<PCFile> NewPCFile);
    std::int32_t Count() const { return static_cast<std::int32_t>(files_.size()); }
    void Clear() { files_.clear(); }
    // 1-based; nullptr when out of range.
    std::shared_ptr<PCFile> Item(std::int32_t Index) const;
    auto begin() const { return files_.begin(); }
    auto end() const { return files_.end(); }

private:
    std::vector<std::shared_ptr<PCFile>> files_;
};

class PCMain {
public:
    PCFiles& Files() { return files_; }

private:
    PCFiles files_;
};

class util_CheckCollection {
public:
    util_CheckCollection() { names_.reserve(51); }
    void AddItem(const std::string& name);
    std::int32_t Count() const { return static_cast<std::int32_t>(names_.size()); }
    bool Contains(const std::string& name) const;

private:
    std::vector<std::string> names_;
};

}  // namespace mvr
