#pragma once
// A small video ffmpeg makes at test time: 320 x 240 at 10 frames a second,
// six seconds, one plain colour a second, and a 440 Hz tone.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/RunAndRead.h"
#include "support/TempDir.h"

namespace mvr::test::lumwin {

// The colour of each second, as 0xRRGGBB.
inline constexpr std::uint32_t kSecondColours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};

// The video, made once for the whole test program.
inline const std::string& ColourVideo() {
    static TempDir dir;
    static std::string path;
    if (path.empty()) {
        std::string cmd = "ffmpeg -hide_banner -loglevel error -y";
        for (std::uint32_t c : kSecondColours) {
            char colour[64];
            std::snprintf(colour, sizeof colour, " -f lavfi -i color=c=0x%06X:s=320x240:r=10:d=1", c);
            cmd += colour;
        }
        cmd += " -f lavfi -i sine=frequency=440:duration=6:sample_rate=44100"
               " -filter_complex \"[0][1][2][3][4][5]concat=n=6:v=1:a=0[v]\" -map \"[v]\" -map 6:a"
               " -c:v libx264 -pix_fmt yuv420p -g 10 -c:a aac -ac 1 -t 6 " + (dir / "colours.mp4") + " 2>&1";
        int status = -1;
        const std::string out = RunAndRead(cmd, &status);
        EXPECT_EQ(status, 0) << out;
        path = dir / "colours.mp4";
    }
    return path;
}

// Lets the backend's queued work run for `ms` of real time.
inline void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace mvr::test::lumwin
