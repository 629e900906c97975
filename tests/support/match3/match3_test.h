#pragma once
// The base of match-3 tests: every test starts and ends with the engine's statics reset and
// a fixed clock, so boards, goals and static events never leak from one test to the next.

#include "match3/cells/point.h"
#include "platform/time/clock.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace Quillmoor::Match3::Cells {
inline void PrintTo(const Point& p, std::ostream* os) { *os << p.ToString(); }
}  // namespace Quillmoor::Match3::Cells

namespace Quillmoor::Match3::Testing {

class Match3Test : public ::testing::Test {
protected:
    void SetUp() override {
        Quillmoor::Testing::ResetAllStatics();
        clock = Platform::Clock::InstallFake();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
    }
    std::shared_ptr<Platform::FakeClock> clock;
};

inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::ostringstream out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out << ' ';
        out << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(bytes[i]);
    }
    return out.str();
}

inline std::string HexOf(const std::string& text) {
    return Hex(std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace Quillmoor::Match3::Testing
