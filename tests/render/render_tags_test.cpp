// The text fields of a sound file (title, artist...) through the render tool: kept where the
// output's container has a place for them, named in a note where it has not, the software
// field naming the tool, and nothing added to a file that had none.

#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "tests/render/render_test_support.h"

namespace corvane::render_test {
namespace {

using Tags = SoundTags;

const Tags kLibraryTags = {
    {SF_STR_TITLE, "Blue in Green"}, {SF_STR_ARTIST, "Miles Davis"},
    {SF_STR_ALBUM, "Kind of Blue"},  {SF_STR_COMMENT, "remastered"},
    {SF_STR_DATE, "1959"},           {SF_STR_GENRE, "Jazz"},
    {SF_STR_TRACKNUMBER, "3"},       {SF_STR_COPYRIGHT, "(C) Columbia"},
    {SF_STR_LICENSE, "all rights reserved"}, {SF_STR_SOFTWARE, "some encoder"},
};

// A short tagged file in `format`.
void writeTaggedSound(const std::string& path, int format, const Tags& tags) {
    writeSound(path, makeSound(format, 44100, 2, 0.2), tags);
}

Tags readTags(const std::string& path) {
    Tags tags;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path;
        return tags;
    }
    for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
        if (const char* text = sf_get_string(file, kind); text != nullptr && *text != '\0')
            tags[kind] = text;
    sf_close(file);
    return tags;
}

// What the tool's software field says: its name and version, as --version prints them.
std::string versionLine() {
    const std::string version = runTool({"--version"}).out;
    return version.substr(0, version.find('\n'));
}

constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

struct TagsCase {
    const char* name;
    int inputFormat;
    const char* inputName;
    const char* outputName;
    std::vector<int> kept;  // of kLibraryTags, besides the software field
    const char* note;       // the note's text, or nullptr for none
    friend std::ostream& operator<<(std::ostream& stream, const TagsCase& c) {
        return stream << c.name;
    }
};

const std::vector<int> kEveryField = {SF_STR_TITLE, SF_STR_ARTIST,      SF_STR_ALBUM,
                                      SF_STR_COMMENT, SF_STR_DATE,      SF_STR_GENRE,
                                      SF_STR_TRACKNUMBER, SF_STR_COPYRIGHT, SF_STR_LICENSE};

class RenderKeepsTags : public ::testing::TestWithParam<TagsCase> {};

// Every field the output's container has a place for comes out as it went in; the rest are
// named once in a note; the software field names the tool.
TEST_P(RenderKeepsTags, WhereTheContainerHasAPlaceForThem) {
    const TagsCase& c = GetParam();
    ScratchFolder folder;
    writeTaggedSound(folder / c.inputName, c.inputFormat, kLibraryTags);
    const ToolRun run = runTool({folder / c.inputName, folder / c.outputName});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const Tags output = readTags(folder / c.outputName);
    Tags expected;
    for (const int kind : c.kept) expected[kind] = kLibraryTags.at(kind);
    Tags found = output;
    const auto software = found.find(SF_STR_SOFTWARE);
    if (c.note == nullptr || !c.kept.empty()) {
        ASSERT_NE(software, found.end());
        EXPECT_EQ(software->second, versionLine());
        found.erase(software);
    }
    EXPECT_EQ(found, expected);
    if (c.note == nullptr) {
        EXPECT_FALSE(contains(run.err, "not kept")) << run.err;
    } else {
        EXPECT_TRUE(contains(run.err, c.note)) << run.err;
        EXPECT_EQ(run.err.find("not kept"), run.err.rfind("not kept")) << "one note: " << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, RenderKeepsTags,
    ::testing::Values(
        TagsCase{"flac", kFlac, "in.flac", "out.flac", kEveryField, nullptr},
        TagsCase{"ogg_vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "in.ogg", "out.ogg",
                 kEveryField, nullptr},
        TagsCase{"flac_to_wav", kFlac, "in.flac", "out.wav",
                 {SF_STR_TITLE, SF_STR_ARTIST, SF_STR_ALBUM, SF_STR_COMMENT, SF_STR_DATE,
                  SF_STR_GENRE, SF_STR_TRACKNUMBER, SF_STR_COPYRIGHT},
                 "the tag license is not kept: WAV has no place for it"},
        TagsCase{"wav_to_flac", kWav16, "in.wav", "out.flac",
                 {SF_STR_TITLE, SF_STR_ARTIST, SF_STR_ALBUM, SF_STR_COMMENT, SF_STR_DATE,
                  SF_STR_GENRE, SF_STR_TRACKNUMBER, SF_STR_COPYRIGHT},
                 nullptr},
        TagsCase{"flac_to_aiff", kFlac, "in.flac", "out.aiff",
                 {SF_STR_TITLE, SF_STR_ARTIST, SF_STR_COMMENT, SF_STR_COPYRIGHT},
                 "the tags album, date, genre, track number, license are not kept: AIFF has "
                 "no place for them"},
        TagsCase{"flac_to_au", kFlac, "in.flac", "out.au", {},
                 "the tags title, artist, album, comment, date, genre, track number, "
                 "copyright, license are not kept: AU has no place for them"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file without text fields comes out without any: not even the software field is added.
TEST(RenderTags, NoneAreInventedForAnUntaggedInput) {
    ScratchFolder folder;
    for (const char* name : {"plain.flac", "plain.wav"}) {
        writeSound(folder / name, makeSound(name[6] == 'f' ? kFlac : kWav16, 44100, 2, 0.2));
        const std::string output = folder / (std::string("out-") + name);
        const ToolRun run = runTool({folder / name, output});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readTags(output), Tags{}) << name;
    }
}

// Through pipes the fields go as far as the container allows: a FLAC stream keeps all of
// them, a WAV to a pipe those of its INFO chunk, which the tool writes into its header.
TEST(RenderTags, StreamsKeepThemWhereTheContainerAllows) {
    ScratchFolder folder;
    writeTaggedSound(folder / "in.flac", kFlac, kLibraryTags);
    const RunSettings settings{.workingFolder = folder.path()};
    const ToolRun flac = runShell("cat in.flac | \"$CORVANE_RENDER\" - - --type flac > out.flac",
                                  settings);
    ASSERT_EQ(flac.exitCode, 0) << flac.err;
    Tags expected = kLibraryTags;
    expected[SF_STR_SOFTWARE] = versionLine();
    EXPECT_EQ(readTags(folder / "out.flac"), expected);

    const ToolRun wav = runShell("\"$CORVANE_RENDER\" in.flac - --type wav | cat > out.wav",
                                 settings);
    ASSERT_EQ(wav.exitCode, 0) << wav.err;
    EXPECT_TRUE(contains(wav.err, "the tag license is not kept: WAV has no place for it"))
        << wav.err;
    expected.erase(SF_STR_LICENSE);
    EXPECT_EQ(readTags(folder / "out.wav"), expected);
    EXPECT_EQ(readSound(folder / "out.wav").frames(), 8820);
    const ToolRun sox = runShell("sox out.wav -n stat", settings);
    EXPECT_EQ(sox.exitCode, 0) << "another reader takes the header too: " << sox.err;
}

}  // namespace
}  // namespace corvane::render_test
