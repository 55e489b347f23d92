// import gerber through the real executable, judged by gerbv: each input and
// zelko's Gerber of the imported document must give the same picture.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "archive/Safefile.h"
#include "archive/Vemodocumentfile.h"
#include "model/Vemodocument.h"
#include "model/Vemolayer.h"
#include "tests/cli/Gerbvcompare.h"
#include "tests/cli/Runzelko.h"

namespace fs = std::filesystem;

namespace {

// Share() may reach this limit and RawShare() ten times it: in a window of 1,000,000 pixels, 1,000
// may differ by more than a pixel's shift and 10,000 may differ at all.
constexpr double kMaxDifferingShare = 0.001;  // 0.1 % of the window's pixels
constexpr const char* kExamples = "/usr/share/doc/gerbv/examples";

// GoogleTest builds a new fixture object for each test, so each test works in its own temporary
// folder and can reuse names such as o.vbf or board.vbf. The folder goes away with the fixture.
class CliImportGerber : public ::testing::Test {
protected:
    fs::path Path(const std::string& name) const { return fs::path(dir_.path().toStdString()) / name; }
    // The stream is a temporary that closes at the end of the statement, so the bytes are on file
    // before zelko is started. It creates no folders: a name such as dir/top.gbr needs dir to
    // exist already. Binary mode keeps the newlines as given.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // Returns null after recording a failure, because ASSERT_ macros cannot be used in a function
    // that returns a value. The caller has to check the pointer before using it.
    static std::unique_ptr<TVemoDocument> Load(const fs::path& path) {
        std::string error;
        auto doc = ReadDocumentFile(path.string(), error);
        EXPECT_TRUE(doc) << error;
        return doc;
    }

    // Imports original onto one layer, exports that layer again (X2, whose
    // regions are exact) and has gerbv render both over the original's extent.
    void ExpectSamePicture(const fs::path& original, const std::string& tag) {
        // Callers run this in loops, so the trace adds the file's path to whatever fails below.
        SCOPED_TRACE(original.string());
        std::string bytes, error;
        ASSERT_TRUE(ReadWholeFile(original.string(), bytes, error, kMaxFabBytes)) << error;
        TFabPicture picture;
        // The kind is taken from the content, not the extension. This in-process reading serves
        // only to find the window; the pictures compared are drawn by gerbv from the two files.
        const bool read = DetectFabKind(bytes) == TFabKind::Excellon
                              ? ReadExcellon(bytes, original.filename().string(), picture, error)
                              : ReadGerber(bytes, original.filename().string(), picture, error);
        ASSERT_TRUE(read) << error;
        // The tag keeps the results of several inputs apart in the one temporary folder. It
        // becomes part of a file name, so it must not contain a slash.
        const fs::path doc = Path(tag + ".vbf"), out = Path(tag + "-out");
        // Mapping the input explicitly to probe means the export below can ask for that layer
        // whatever the file is called or says about itself.
        ZelkoRun run = RunZelko({"import", "gerber", original.string(), "--map", original.string() + "=probe",
                                 "-o", doc.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The name template fixes the exported file's name as probe.gbr, which the comparison
        // opens.
        run = RunZelko({"export", "gerber", doc.string(), "--flavour", "x2", "--layers", "probe", "--role",
                        "probe=other", "--name-template", "{layer}.{ext}", "-o", out.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // One window, taken from the original, serves both renderings, so a copy that came back
        // shifted or scaled shows up as differing pixels.
        const gerbvcompare::TWindow window = gerbvcompare::WindowOf(picture);
        const gerbvcompare::TDifference d =
            gerbvcompare::CompareFiles(original, out / "probe.gbr", window, out);
        ASSERT_GT(d.pixels, 0);
        // Two blank pictures would agree perfectly, so the original has to leave some ink for the
        // comparison to mean anything.
        EXPECT_GT(d.inkA, 0) << "the original draws nothing in the window";
        EXPECT_LE(d.Share(), kMaxDifferingShare)
            << d.differing << " of " << d.pixels << " pixels differ by more than a pixel's shift (ink "
            << d.inkA << " vs " << d.inkB << ")";
        // Edges that only moved by a pixel still may not add up to much.
        EXPECT_LE(d.RawShare(), 10 * kMaxDifferingShare) << d.raw << " of " << d.pixels << " pixels differ";
        std::printf("%-40s %9lld px, %7lld differ (%.4f %%), %6lld beyond one pixel (%.4f %%)\n", tag.c_str(),
                    d.pixels, d.raw, 100 * d.RawShare(), d.differing, 100 * d.Share());
    }

    QTemporaryDir dir_;
};

// The project's own exports, both flavours, of a generated board: every
// layer that draws something comes back as the same picture.
TEST_F(CliImportGerber, OwnExportsOfBothFlavoursComeBackAsTheSamePicture) {
    ZelkoRun run = RunZelko({"generate-board", "200", "--seed", "3", "-o", Path("board.vbf").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string flavour : {"classic", "x2"}) {
        // The flavour's name is also the output folder's name, which keeps the two exports of the
        // same board apart.
        run = RunZelko({"export", "gerber", Path("board.vbf").string(), "--flavour", flavour, "-o",
                        Path(flavour).string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        int compared = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(Path(flavour))) {
            if (fs::file_size(entry.path()) < 400) continue;  // a layer with nothing on it
            // A failed ASSERT_ in the helper leaves only the helper. The loop goes on to the next
            // file, and this one still counts as compared.
            ExpectSamePicture(entry.path(), flavour + "-" + entry.path().stem().string());
            ++compared;
        }
        // Counted afresh for each flavour, so that the size filter above cannot quietly skip
        // nearly everything and let the test pass.
        EXPECT_GE(compared, 5) << flavour;
    }
}

// The example files gerbv's documentation installs, read where they lie.
TEST_F(CliImportGerber, GerbvExamplesComeBackAsTheSamePicture) {
    // Checked first because the directory iterator below throws when the folder does not exist.
    if (!fs::exists(kExamples))
        GTEST_SKIP() << kExamples << " is missing (Debian's gerbv package installs it)";
    // Files that use what the import leaves out, each with its reason.
    const std::map<std::string, std::string> skipped = {
        {"am-test/am-test.gbx", "uses the moire macro primitive (6)"},
        {"ekf/l1.off",
         "its apertures are defined in a separate aperture file (ekf.gap), not in the Gerber file"},
        {"amacro-ref/jj1.drl", "routes with G00/G01, beyond drill hits and G85 slots"},
        {"numpres/numpres.pcb.output_componentmask.grb", "a negative image (%IPNEG), read as positive"},
        {"numpres/numpres.pcb.output_soldermask.grb", "a negative image (%IPNEG), read as positive"},
        {"numpres/numpres.pcb.output_unplated-drill.grb",
         "defines its tools but drills no hole: there is no picture to compare"},
        {"uwe/example.gbr",
         "draws with a zero-size aperture, which draws nothing but gerbv paints as hairlines"},
    };
    // Files the import does not bring back as the same picture yet, each with
    // what goes wrong; they are compared again once that is mended.
    const std::map<std::string, std::string> knownDifferences = {
        {"nollezappare/AssemblyTop.gdo", "gerbv writes no picture of a part of the window"},
        {"nollezappare/ThruHolePlated.ncd", "gerbv writes no picture of a part of the window"},
        {"polarity/6_vbat.gbr", "gerbv writes no picture of a part of the window"},
        {"thermal/bpB.GP1", "gerbv writes no picture of a part of the window"},
        {"protel-pnp/SE_SG_IF_V2.DRL", "binary bytes in a drill file: it is taken for a Gerber file"},
        {"ekf2/drill20.exc",
         "gerbv does not read the size of tool T0 (\"Unrecognised string C0.006\"), zelko does"},
        {"ekf2/drill30.exc",
         "gerbv does not read the size of tool T0 (\"Unrecognised string C0.006\"), zelko does"},
    };
    const auto known = [&](const std::string& rel) { return knownDifferences.count(rel) != 0; };
    int compared = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kExamples)) {
        if (!entry.is_regular_file()) continue;
        // The path below the examples folder, such as ekf/l1.off, is the form the keys of both
        // tables use; a key must match it exactly.
        const std::string rel = fs::relative(entry.path(), kExamples).string();
        const std::string ext = entry.path().extension().string();
        // The comparison is case-sensitive and includes the dot, which is why both .drl and .DRL
        // are listed. Only the last extension counts: numpres.pcb.output_componentmask.grb gives
        // .grb.
        static const std::vector<std::string> kFabExtensions = {
            ".gbr", ".grb", ".gbx", ".ger", ".drl", ".exc", ".cnc", ".GTL", ".GBL", ".GTO",
            ".GBO", ".GTS", ".GBS", ".GM1", ".DRL", ".gdo", ".ncd", ".GP1", ".off", ".top",
            ".bot", ".smt", ".smb", ".sst", ".ssb", ".ast", ".asb", ".drd", ".tap"};
        if (std::find(kFabExtensions.begin(), kFabExtensions.end(), ext) == kFabExtensions.end()) continue;
        if (skipped.count(rel) || known(rel)) continue;
        std::string tag = rel;
        // The tag becomes a file name, so a/b.gbr turns into a_b.gbr; with the slash it would
        // point into a folder that was never created.
        std::replace(tag.begin(), tag.end(), '/', '_');
        ExpectSamePicture(entry.path(), tag);
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

// Three ways to a layer: a.gbr carries a file function and goes to component, b.gbr has none and
// is mapped by --map, and c.drl is a drill file and goes to hole.
TEST_F(CliImportGerber, MapsFilesToLayersByNameAndByFileFunction) {
    // The format has six decimals in millimetres, so X1000000Y1000000 flashes the 0.5 mm circle at
    // (1, 1) mm.
    Write("a.gbr",
          "%FSLAX26Y26*%\n%MOMM*%\n%TF.FileFunction,Copper,L1,Top*%\n%ADD10C,0.5*%\nD10*"
          "\nX1000000Y1000000D03*\nM02*\n");
    Write("b.gbr", "%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX2000000Y1000000D03*\nM02*\n");
    Write("c.drl", "M48\nMETRIC,TZ\nT1C0.800\n%\nT1\nX3.0Y1.0\nM30\n");
    const ZelkoRun run =
        RunZelko({"import", "gerber", Path("a.gbr").string(), Path("b.gbr").string(), Path("c.drl").string(),
                  "--map", "b.gbr=silk2", "-o", Path("o.vbf").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("-> layer component"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-> layer silk2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-> layer hole"), std::string::npos) << run.out;
    // The notice about a new layer goes to the error stream although the run succeeds with exit
    // code 0.
    EXPECT_NE(run.err.find("new layer"), std::string::npos) << run.err;
    const auto doc = Load(Path("o.vbf"));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->GetLayerList().Find("silk2"));
    // One object from each input: two flashes and one drill hit.
    EXPECT_EQ(doc->GetRoot().GetChildCount(), 3);
}

// The good file comes first, so the test also shows that a failure in a later input keeps the
// earlier one from being written.
TEST_F(CliImportGerber, FailuresNameFileLineAndCommandAndWriteNothing) {
    Write("good.gbr", "%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX0Y0D03*\nM02*\n");
    // D11 is selected on the fifth line while only D10 is defined, hence bad.gbr:5 in the expected
    // message.
    Write("bad.gbr", "%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nD11*\nM02*\n");
    ZelkoRun run = RunZelko({"import", "gerber", Path("good.gbr").string(), Path("bad.gbr").string(), "-o",
                             Path("o.vbf").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("bad.gbr:5: D11: aperture D11 is not defined"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Path("o.vbf")));

    // A file beyond the size limit is refused before it is read: a sparse file costs no disk.
    {
        std::ofstream(Path("huge.gbr"), std::ios::binary).put('%');
        // Grows the one-byte file to 1 GiB (2^30 bytes); the stream above has already closed it.
        fs::resize_file(Path("huge.gbr"), std::uintmax_t(1) << 30);
    }
    run = RunZelko({"import", "gerber", Path("huge.gbr").string(), "-o", Path("o.vbf").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("huge.gbr"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Path("o.vbf")));
}

TEST_F(CliImportGerber, ReadsAFolderAndAZipOfFabFiles) {
    ZelkoRun run = RunZelko({"generate-board", "40", "--seed", "2", "-o", Path("board.vbf").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = RunZelko({"export", "fab", Path("board.vbf").string(), "-o", Path("fab.zip").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // No --map is given, so the layers have to be found from the exported files themselves.
    run = RunZelko({"import", "gerber", Path("fab.zip").string(), "-o", Path("z.vbf").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("-> layer component"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-> layer hole"), std::string::npos) << run.out;

    // Has to come before the two writes, which do not create folders.
    fs::create_directory(Path("dir"));
    Write("dir/README.txt", "not a fab file\n");
    Write("dir/top.gbr", "%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX0Y0D03*\nM02*\n");
    run = RunZelko({"import", "gerber", Path("dir").string(), "-o", Path("d.vbf").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A file of neither kind in a folder is reported on the error stream but does not fail the
    // import.
    EXPECT_NE(run.err.find("README.txt: neither Gerber nor Excellon"), std::string::npos) << run.err;
    // With neither a file function nor a mapping, top.gbr lands on a layer called top; its single
    // flash is the one object.
    EXPECT_NE(run.out.find("top.gbr: 1 objects -> layer top"), std::string::npos) << run.out;
}

}  // namespace
