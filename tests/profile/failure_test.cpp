// The records that failing profile calls leave: the kind, the file as the
// messages name it and the detail, which the callers decide by (check's
// reason, the backup's and the transfer's words) instead of by the words.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/prf.h"
#include "platform/profile/profile_format.h"
#include "profile_fixture.h"
#include "support/failure_words.h"

namespace profile_test {
namespace {

using platform::Failure;
using platform::FailureKind;
using platform::HostOpen;

class ProfileFailures : public ProfileTest {};

TEST_F(ProfileFailures, AnOpenThatFailsSaysWhatAndOfWhichFile) {
    WriteBytes(Host("TEXT.INI"), "[Desktop]\nColour=blue\n");
    WriteBytes(Host("x is not a profile: y.ini"), "plain text\n");
    const struct {
        std::string file;
        HostOpen how;
        FailureKind kind;
        bool detail;  // the format's fault
    } cases[] = {
        {"TEXT.INI", HostOpen::readOnly, FailureKind::notProfile, true},
        {"x is not a profile: y.ini", HostOpen::readOnly, FailureKind::notProfile, true},
        {"MISSING.INI", HostOpen::readOnly, FailureKind::absent, false},
        {"MISSING.INI", HostOpen::existing, FailureKind::absent, false},
        {"TEXT.INI", HostOpen::copyTarget, FailureKind::notProfile, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::PrfOpenHostProfile(Host(c.file), c.how), 0) << c.file;
        const Failure& f = platform::PrfLastFailure();
        EXPECT_EQ(f.kind, c.kind) << c.file << ": " << f;
        EXPECT_EQ(f.file, Host(c.file)) << f;
        EXPECT_EQ(!f.detail.empty(), c.detail) << f;
        // The words name the file once, and say the detail.
        const std::string words = FailureText(f);
        EXPECT_EQ(words.find(f.file), words.rfind(f.file)) << words;
        EXPECT_NE(words.find(f.detail), std::string::npos) << words;
    }
    // A failure of the host carries its errno, and its words are the host's.
    EXPECT_EQ(platform::PrfOpenHostProfile(Host("TEXT.INI") + "/SUB.INI", HostOpen::readOnly), 0);
    EXPECT_EQ(platform::PrfLastFailure().kind, FailureKind::cannotResolve);
    EXPECT_EQ(platform::PrfLastFailure().error, ENOTDIR);
    EXPECT_EQ(talvero_test::LayerError(), "Cannot open " + Host("TEXT.INI") + "/SUB.INI: " + std::strerror(ENOTDIR));
    // The reason alone does not name the file, whatever the file is called.
    ASSERT_EQ(platform::PrfOpenHostProfile(Host("x is not a profile: y.ini"), HostOpen::readOnly), 0);
    EXPECT_EQ(FailureReason(platform::PrfLastFailure()), "it is a text file, not a binary profile");
}

TEST_F(ProfileFailures, ACallThatFailsSaysWhatItMissed) {
    platform::profile::Profile p;
    p.Write("Alpha", "k", "vw");
    WriteBytes(Host("OPS.INI"), Serialised(p));
    const HINI reader = platform::PrfOpenHostProfile(Host("OPS.INI"), HostOpen::readOnly);
    ASSERT_NE(reader, 0) << talvero_test::LayerError();

    ULONG size = 0;
    EXPECT_FALSE(PrfQueryProfileSize(reader, "Gamma", nullptr, &size));
    EXPECT_EQ(platform::PrfLastFailure().kind, FailureKind::noApplication);
    EXPECT_EQ(platform::PrfLastFailure().app, "Gamma");

    EXPECT_FALSE(PrfQueryProfileSize(reader, "Alpha", "nokey", &size));
    EXPECT_EQ(platform::PrfLastFailure().kind, FailureKind::noKey);
    EXPECT_EQ(platform::PrfLastFailure().key, "nokey");

    char small[1];
    size = sizeof small;
    EXPECT_FALSE(PrfQueryProfileData(reader, "Alpha", "k", small, &size));
    EXPECT_EQ(platform::PrfLastFailure().kind, FailureKind::valueRoom);
    EXPECT_EQ(platform::PrfLastFailure().number, 2u);
    EXPECT_EQ(platform::PrfLastFailure().given, 1u);
    EXPECT_EQ(talvero_test::LayerError(), "The value needs 2 bytes, 1 were given");

    EXPECT_FALSE(PrfWriteProfileData(reader, "Alpha", "k", "w", 1));
    EXPECT_EQ(platform::PrfLastFailure().kind, FailureKind::readOnly);
    EXPECT_EQ(platform::PrfLastFailure().file, Host("OPS.INI"));

    EXPECT_TRUE(PrfCloseProfile(reader));
    EXPECT_FALSE(PrfCloseProfile(reader));
    EXPECT_EQ(platform::PrfLastFailure().kind, FailureKind::handleNotOpen);
    EXPECT_EQ(talvero_test::LayerError(), "The profile handle " + std::to_string(reader) + " is not open");
}

}  // namespace
}  // namespace profile_test
