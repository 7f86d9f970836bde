// Headless tests make screens that load pictures, and without a GL context a
// picture cannot be loaded at all. Entered in the image cache as failed
// loads, the named pictures are never tried: the screens are made as they
// would be with those files missing. Put back when the guard goes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scene2d/asset.h"

namespace vt_test {

class NoPictures {
public:
    explicit NoPictures(std::vector<std::string> paths) : paths_(std::move(paths)) {
        for (const std::string& path : paths_) c_Asset::m_gfxMap.emplace(path, nullptr);
    }
    ~NoPictures() {
        for (const std::string& path : paths_) c_Asset::m_gfxMap.erase(path);
    }
    NoPictures(const NoPictures&) = delete;
    NoPictures& operator=(const NoPictures&) = delete;

private:
    std::vector<std::string> paths_;
};

}  // namespace vt_test
