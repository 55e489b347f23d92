// info and convert: what a document holds, and rewriting it in the current format.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "archive/Safefile.h"
#include "archive/Vemodocumentfile.h"
#include "cli/Commands.h"
#include "geom/Units.h"
#include "model/Vemocontainer.h"
#include "model/Vemodocument.h"
#include "model/Vemolayer.h"

namespace cli {

namespace {

// Filled by one walk in Count and read by both outputs of RunInfo. The two maps need not add up to
// the same total: groups and parts count in perClass but not in perLayer. Being ordered maps, they
// list their keys alphabetically, so the output order does not depend on the order of objects in
// the board.
struct Tally {
    std::map<std::string, int> perClass;  // in words
    // Keyed by layer name, not by position in the layer list; objects without a layer share the
    // key "(no layer)".
    std::map<std::string, int> perLayer;
};

// A tag missing from the table comes back as it is, so objects of a class unknown here are still
// counted, under their raw tag.
std::string ClassWord(std::string_view tag) {
    static const std::map<std::string_view, const char*> kWords = {
        {"PATH", "paths"}, {"RECT", "rectangles"}, {"ELPS", "ellipses"},
        {"TEXT", "texts"}, {"GRUP", "groups"},     {"PART", "parts"}};
    const auto found = kWords.find(tag);
    return found != kWords.end() ? found->second : std::string(tag);
}

Tally Count(const TVemoPart& root) {
    Tally tally;
    ForEachObject(root, false, [&](const TVemoObject& object) {
        // The root is itself a part, so counting it would add one to "parts" for every document.
        if (&object == &root) return;
        ++tally.perClass[ClassWord(object.GetTag())];
        // Containers are counted by class only and stop here, which keeps the layer totals to
        // objects that draw something.
        if (dynamic_cast<const TVemoContainer*>(&object)) return;
        const TVemoLayerPtr layer = object.GetLayer();
        ++tally.perLayer[layer ? layer->GetName() : std::string("(no layer)")];
    });
    return tally;
}

// What the drawing objects cover, those inside groups too: a group measures
// only its selected children, and a board read from a file has none.
RectF CoverOf(const TVemoObject& root) {
    geom::BoundsSum cover;
    ForEachObject(root, true, [&](const TVemoObject& object) {
        if (dynamic_cast<const TVemoContainer*>(&object)) return;
        RectF box;
        object.GetBounds(box);
        // A box still at its default value means the object measured nothing; adding it could
        // stretch the cover to a place where nothing is drawn.
        if (!(box == RectF())) cover.Add(box);
    });
    return cover.Result();
}

// The words follow the order of the table, not that of the bits in flags. Bits without a table
// entry are passed over, and no known bit gives an empty list.
std::vector<std::string> FlagWords(std::int32_t flags) {
    static constexpr struct {
        std::int32_t bit;
        const char* name;
    } kNames[] = {{TVemoLayer::FlagCurrent, "current"},
                  {TVemoLayer::FlagVisible, "visible"},
                  {TVemoLayer::FlagLocked, "locked"},
                  {TVemoLayer::FlagCutOut, "cut-out"},
                  {TVemoLayer::FlagOutput, "output"},
                  {TVemoLayer::FlagWireFrame, "wire-frame"},
                  {TVemoLayer::FlagHole, "hole"},
                  {TVemoLayer::FlagOpaque, "opaque"},
                  {TVemoLayer::FlagTextOutput, "text-output"}};
    std::vector<std::string> words;
    for (const auto& n : kNames)
        if (flags & n.bit) words.emplace_back(n.name);
    return words;
}

std::string Joined(const std::vector<std::string>& words, const char* separator) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : separator) + w;
    return out;
}

// The version word of an archive header (magic, version, header length).
int HeaderVersion(const std::string& bytes) {
    // The version is four bytes at offset 8, so at least 12 bytes must be there before the copy;
    // anything shorter reports 0.
    if (bytes.size() < 12) return 0;
    std::int32_t version = 0;
    // Copied rather than read through a cast pointer, because the position inside the string need
    // not be aligned for an integer.
    std::memcpy(&version, bytes.data() + 8, sizeof version);
    return version;
}

// Full precision, for scripts.
std::string Mm(double documentUnits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", units::ToMm(documentUnits));
    return buffer;
}

// To the micrometre, for people: "5.096", "80", "-0.048".
std::string ShortMm(double documentUnits) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.3f", units::ToMm(documentUnits));
    std::string text = buffer;
    // The three decimals guarantee a point, which stops the trimming before it reaches zeros of
    // the whole part: "80.000" becomes "80." and then "80". A tiny negative such as -0.0004 prints
    // as "-0.000", shrinks to "-0" and is returned as "0".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
}

std::string Colour(Argb colour) {
    char buffer[8];
    // The mask drops the alpha byte, so 0xFF00FF00 gives "#00FF00". Without it eight digits could
    // come out, and the buffer holds just the hash, six digits and the terminator.
    std::snprintf(buffer, sizeof buffer, "#%06" PRIX32, static_cast<std::uint32_t>(colour & 0xFFFFFFu));
    return buffer;
}

struct InfoArgs {
    std::string file;
    bool json = false;
};

// Reading and decoding come before the first output, so a failure leaves stdout empty and ends
// with the exit code of Fail.
int RunInfo(Session& session, const InfoArgs& args) {
    std::string bytes, error;
    if (!ReadWholeFile(args.file, bytes, error))
        return session.Fail("cannot read " + args.file + ": " + error);
    // The raw bytes are kept after decoding because HeaderVersion takes the version from them:
    // what is reported is the version the file was written in.
    const auto doc = DocumentFromBytes(bytes, error);
    if (!doc) return session.Fail(args.file + " is not a readable document: " + error);

    const Tally tally = Count(doc->GetRoot());
    const RectF bounds = CoverOf(doc->GetRoot());
    const bool haveBounds = !(bounds == RectF());
    const TVemoLayerList& layers = doc->GetLayerList();
    // Layers without objects have no entry in the tally, so a failed lookup means 0.
    const auto objectsOn = [&](const std::string& name) {
        const auto found = tally.perLayer.find(name);
        return found == tally.perLayer.end() ? 0 : found->second;
    };

    // The object is assembled in one string and printed directly, not through Say, which prints
    // nothing under --quiet.
    if (args.json) {
        std::string out = "{";
        out += "\"file\":" + JsonString(args.file);
        out += ",\"formatVersion\":" + std::to_string(HeaderVersion(bytes));
        out += ",\"unit\":\"mm\"";
        out += ",\"area\":{\"x\":" + Mm(doc->GetAreaX()) + ",\"y\":" + Mm(doc->GetAreaY()) +
               ",\"width\":" + Mm(doc->GetAreaWidth()) + ",\"height\":" + Mm(doc->GetAreaHeight()) + "}";
        // The bounds key is present either way; null tells a script that nothing could be
        // measured.
        if (haveBounds)
            out += ",\"bounds\":{\"x\":" + Mm(bounds.x) + ",\"y\":" + Mm(bounds.y) +
                   ",\"width\":" + Mm(bounds.width) + ",\"height\":" + Mm(bounds.height) + "}";
        else
            out += ",\"bounds\":null";
        out += ",\"layers\":[";
        for (int i = 0; i < layers.Count(); ++i) {
            const TVemoLayerPtr layer = layers.At(i);
            std::string flags;
            for (const std::string& w : FlagWords(layer->GetFlags()))
                flags += (flags.empty() ? "" : ",") + JsonString(w);
            out += std::string(i ? "," : "") + "{\"index\":" + std::to_string(i) +
                   ",\"name\":" + JsonString(layer->GetName()) +
                   ",\"colour\":" + JsonString(Colour(layer->GetOpaqueColour())) + ",\"flags\":[" + flags +
                   "],\"objects\":" + std::to_string(objectsOn(layer->GetName())) + "}";
        }
        out += "],\"topLevelObjects\":" + std::to_string(doc->GetRoot().GetChildCount());
        out += ",\"objects\":{";
        bool first = true;
        // Only classes that occur get a key, so a script has to take a missing one as zero.
        for (const auto& [word, n] : tally.perClass) {
            out += (first ? "" : ",") + JsonString(word) + ":" + std::to_string(n);
            first = false;
        }
        out += "}}";
        std::printf("%s\n", out.c_str());
        return 0;
    }

    std::printf("file: %s\n", args.file.c_str());
    std::printf("format version: %d\n", HeaderVersion(bytes));
    std::printf("design area: %s x %s mm, top left at (%s, %s) mm\n", ShortMm(doc->GetAreaWidth()).c_str(),
                ShortMm(doc->GetAreaHeight()).c_str(), ShortMm(doc->GetAreaX()).c_str(),
                ShortMm(doc->GetAreaY()).c_str());
    if (haveBounds)
        std::printf("objects cover: %s x %s mm, top left at (%s, %s) mm\n", ShortMm(bounds.width).c_str(),
                    ShortMm(bounds.height).c_str(), ShortMm(bounds.x).c_str(), ShortMm(bounds.y).c_str());
    else
        std::printf("objects cover: nothing\n");
    std::printf("layers: %d (the first is drawn on top)\n", layers.Count());
    for (int i = 0; i < layers.Count(); ++i) {
        const TVemoLayerPtr layer = layers.At(i);
        const std::vector<std::string> flags = FlagWords(layer->GetFlags());
        // An empty flag list prints as "-" so that the column never looks blank. The temporary
        // strings behind the c_str calls live until the whole printf statement ends.
        std::printf("  %2d %-16s %s  %-40s %d objects\n", i, layer->GetName().c_str(),
                    Colour(layer->GetOpaqueColour()).c_str(),
                    flags.empty() ? "-" : Joined(flags, ", ").c_str(), objectsOn(layer->GetName()));
    }
    std::printf("top-level objects: %d\n", doc->GetRoot().GetChildCount());
    std::printf("objects by class:\n");
    for (const auto& [word, n] : tally.perClass) std::printf("  %s %d\n", word.c_str(), n);
    return 0;
}

struct ConvertArgs {
    std::string input;
    std::string output;
};

// ReadBoard and WriteBoard print their own reasons, so only the exit code is passed on here;
// calling Fail as well would report the same failure twice.
int RunConvert(Session& session, const ConvertArgs& args) {
    const auto doc = ReadBoard(session, args.input);
    if (!doc) return kExitFailed;
    return WriteBoard(session, *doc, args.output) ? 0 : kExitFailed;
}

}  // namespace

// The parser writes into args after this function has returned, and the registered work reads it
// later still. The shared pointer captured by the lambda keeps it alive for both; a local struct
// would be gone by then.
void AddInfo(CLI::App& parent, Registry& registry) {
    auto args = std::make_shared<InfoArgs>();
    CLI::App* info =
        parent.add_subcommand("info", "Describe a document: format, area, layers and objects (mm)");
    info->add_option("FILE", args->file, "the document (.vbf)")->required()->type_name("")->check(kInputFile);
    info->add_flag("--json", args->json, "print one JSON object for scripts");
    registry.Add(info, [args](Session& session) { return RunInfo(session, *args); });
}

void AddConvert(CLI::App& parent, Registry& registry) {
    auto args = std::make_shared<ConvertArgs>();
    CLI::App* convert = parent.add_subcommand(
        "convert", "Read a document of any version (3 to 5) and write the current one safely");
    convert->add_option("IN", args->input, "the document to read")
        ->required()
        ->type_name("")
        ->check(kInputFile);
    // The check refuses "-" as a usage problem while parsing, before the input is read.
    convert->add_option("-o,--output", args->output, "the document to write (.vbf)")
        ->required()
        ->check(kOutputPath)
        ->type_name("OUT");
    registry.Add(convert, [args](Session& session) { return RunConvert(session, *args); });
}

}  // namespace cli
