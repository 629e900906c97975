/*
 * Builds a fresh headless host before each test and destroys it afterwards.
 */
#include "support/headless_fixture.h"

namespace Quillmoor::Testing {

void HeadlessFixture::SetUp() {
    host_ = std::make_unique<Platform::HeadlessHost>(Options());
}

void HeadlessFixture::TearDown() {
    host_.reset();
}

}  // namespace Quillmoor::Testing
