/*
 * Turns the layers of a document into Gerber files, one per layer, and writes them as a set.
 * ExportGerber checks the pen widths, picks the layers, sorts the visible objects by layer and
 * hands WriteLayerSet a job with callbacks that name and build each file. The building runs on
 * several threads, each layer with an archive of its own, while progress calls and writing stay on
 * the calling thread. Nothing is written unless every layer kept in the set was built, and each
 * outcome ends up in the layer's own result entry.
 */
#include "gerber/Gerberexport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "archive/Safefile.h"
#include "gerber/Gerber_oarchive.h"
#include "gerber/Gerbervisitor.h"
#include "model/Vemodocument.h"
#include "model/Vemolayer.h"

namespace {

// Why name cannot name a file in a folder, or empty when it can.
std::string FileNameProblem(const std::string& name) {
    if (name.empty()) return "the layer has no name";
    if (name == "." || name == "..") return "\"" + name + "\" names a folder, not a file";
    // Joined to the folder, a name such as "a/b" would point into a subfolder.
    if (name.find('/') != std::string::npos) return "a file name cannot contain \"/\"";
    if (name.find('\0') != std::string::npos) return "a file name cannot contain a NUL character";
    return {};
}

}  // namespace

// With no layer results the second test holds too, so an export that chose no layer succeeds as
// long as error is empty. Warnings do not count against it.
bool TGerberExportResult::Succeeded() const {
    return error.empty() &&
           std::all_of(layers.begin(), layers.end(), [](const TGerberLayerResult& r) { return r.written; });
}

// Puts the origin at the lower left corner of the document's area. With area y 100 and height
// 2000, offsetY is 2100: a point at y 2100 comes out at 0 and one at y 100 at 2000 units, since y
// is subtracted from the offset.
void SetUpLayerArchive(TGerber_oarchive& archive, const TVemoDocument& document, double penWidth,
                       double textPenWidth) {
    archive.offsetX = -document.GetAreaX();
    archive.offsetY = document.GetAreaY() + document.GetAreaHeight();
    archive.penWidth = penWidth;
    archive.textPenWidth = textPenWidth;
}

namespace {

TGerberLayerFile BuildLayerFrom(const std::vector<TVemoObject*>& objects, TVemoDocument& document,
                                const TVemoLayerPtr& layer, double penWidth, double textPenWidth) {
    TGerberLayerFile out;
    TGerber_oarchive archive(layer);
    SetUpLayerArchive(archive, document, penWidth, textPenWidth);
    WriteGerberObjects(objects, archive);
    // Must come before the counters are read: Flush clears and refills the aperture table and
    // counts the skipped fills anew.
    out.ok = archive.Flush(out.bytes, out.error);
    out.apertures = archive.GetApertures().Count();
    out.items = archive.ItemCount();
    out.skippedFills = archive.SkippedFills();
    return out;
}

}  // namespace

// Calls build once for each index below count, in no fixed order, and report once for each index
// in rising order, on the calling thread only. A report means that the index was taken, not that
// it is finished. build must cope with running on several threads at once and must not throw,
// because an exception leaving a thread's function ends the program.
void BuildLayersInParallel(std::size_t count, const std::function<void(std::size_t)>& build,
                           const std::function<void(std::size_t)>& report) {
    std::atomic<std::size_t> next{0};
    std::size_t reported = 0;
    const auto reportUpTo = [&](std::size_t end) {
        for (; reported < end && reported < count; ++reported)
            if (report) report(reported);
    };
    const auto work = [&](bool caller) {
        for (;;) {
            // The atomic step gives every index to exactly one thread. Each thread overshoots
            // count once, which is its signal to stop.
            const std::size_t i = next.fetch_add(1);
            if (i >= count) return;
            // Layers taken by other threads in the meantime are announced too.
            if (caller) reportUpTo(i + 1);
            build(i);
        }
    };
    // hardware_concurrency may return 0 when the number is unknown; the minimum of 1 keeps cores -
    // 1 from wrapping round.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The caller works too, so it counts as one of the hands: 8 cores and 3 layers give min(7, 2)
    // = 2 helpers. A count of 0 gives none.
    const std::size_t helpers = std::min<std::size_t>(cores - 1, count > 0 ? count - 1 : 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work, false);
        } catch (const std::system_error&) {
            break;  // no thread to be had: fewer hands
        }
    }
    work(true);
    // The helpers use next and build by reference, so they have to end before this function
    // returns.
    for (std::thread& thread : threads) thread.join();
    // Announces the indices that helpers took after the caller's last one.
    reportUpTo(count);
}

TGerberLayerFile BuildGerberLayer(TVemoDocument& document, const TVemoLayerPtr& layer, double penWidth,
                                  double textPenWidth) {
    // Walks the whole tree on each call, which suits a single layer; ExportGerber walks it once
    // for all of them.
    return BuildLayerFrom(PlotOrder(document.GetRoot(), layer, VisibleLeaves(document.GetRoot())), document,
                          layer, penWidth, textPenWidth);
}

std::string PenWidthProblem(double penWidthMm, double textPenWidthMm) {
    // Zero is allowed; NaN and infinities are not.
    const auto valid = [](double mm) { return std::isfinite(mm) && mm >= 0.0 && mm <= kMaxPenWidthMm; };
    if (valid(penWidthMm) && valid(textPenWidthMm)) return {};
    return "line widths must be numbers from 0 to 100 mm";
}

// Given names select layers whether or not they are output layers, and unnamed is not asked. The
// result follows the document's order, not that of names: a name listed twice adds nothing, while
// two layers sharing a listed name are both chosen. An empty list chooses none and still returns
// true.
bool ChooseLayers(const TVemoDocument& document, const std::optional<std::vector<std::string>>& names,
                  const std::function<bool(const TVemoLayer&)>& unnamed, std::vector<TVemoLayerPtr>& chosen,
                  std::string& error) {
    chosen.clear();
    const TVemoLayerList& list = document.GetLayerList();
    if (names)
        for (const std::string& name : *names)
            if (!list.Find(name)) {
                error = "the document has no layer named \"" + name + "\"";
                return false;
            }
    for (int i = 0; i < list.Count(); ++i) {
        const TVemoLayerPtr layer = list.At(i);
        const bool wanted = names ? std::find(names->begin(), names->end(), layer->GetName()) != names->end()
                                  : layer->IsOutput() && (!unnamed || unnamed(*layer));
        if (wanted) chosen.push_back(layer);
    }
    return true;
}

void WriteLayerSet(const std::vector<TVemoLayerPtr>& chosen, const TLayerSetJob& job,
                   TGerberExportResult& result) {
    std::vector<std::string> names(chosen.size()), problems(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) names[i] = job.fileName(*chosen[i], problems[i]);
    // The layers' files are built side by side (each reads the document only)
    // and taken in layer order, as a serial run would.
    std::vector<TGerberLayerFile> files(chosen.size());
    BuildLayersInParallel(
        chosen.size(),
        [&](std::size_t index) {
            // Each call fills only its own element of a vector that is already at full size, so
            // the threads need no lock.
            if (problems[index].empty()) files[index] = job.build(index);
        },
        [&](std::size_t index) {
            if (job.progress) job.progress(int(index), int(chosen.size()), chosen[index]->GetName());
        });

    // Each file of the set, and each result this set adds, knows its layer.
    std::vector<TFileToWrite> set;
    // Layers left out get no result, so the positions drift apart. If the second of three layers
    // is empty and first is 0, layerOfResult is {0, 2} and resultOfFile is {0, 1}.
    std::vector<std::size_t> resultOfFile, layerOfResult;
    // result may already hold layers of an earlier set; only entries from here on are completed
    // below.
    const std::size_t first = result.layers.size();
    bool allBuilt = true;
    for (std::size_t index = 0; index < chosen.size(); ++index) {
        TGerberLayerResult r;
        r.layer = chosen[index]->GetName();
        const TGerberLayerFile& file = files[index];
        if (!problems[index].empty()) {
            r.error = "the layer name is not a valid file name: " + problems[index];
        } else {
            r.path = (std::filesystem::path(job.folder) / names[index]).string();
            if (file.skippedFills > 0)
                result.warnings.push_back(
                    "layer \"" + r.layer + "\": " + std::to_string(file.skippedFills) +
                    " filled object(s) not hatched: the fill width is 0 mm or less, or too small to hatch");
            if (!file.ok) {
                r.error = file.error;
            } else if (file.items == 0 && job.leaveOutEmpty) {
                result.warnings.push_back("layer \"" + r.layer + "\" has nothing on it: left out");
                // Skips the result entry as well, so an empty layer does not stop the others from
                // being written.
                continue;
            } else {
                set.push_back({r.path, file.bytes});
                resultOfFile.push_back(result.layers.size());
            }
        }
        allBuilt = allBuilt && r.error.empty();
        layerOfResult.push_back(index);
        result.layers.push_back(std::move(r));
    }

    // Starting at set.size() stands for "no particular file": if WriteFileSet leaves it there, the
    // error goes to every file of the set.
    std::size_t failed = set.size();
    std::string error;
    const bool written = allBuilt && !set.empty() && WriteFileSet(set, failed, error);
    if (allBuilt && !written) {
        if (failed < set.size())
            result.layers[resultOfFile[failed]].error = error;
        else
            for (const std::size_t i : resultOfFile) result.layers[i].error = error;
    }
    for (std::size_t i = first; i < result.layers.size(); ++i) {
        TGerberLayerResult& r = result.layers[i];
        if (written) {
            const TGerberLayerFile& file = files[layerOfResult[i - first]];
            r.written = true;
            r.bytes = file.bytes.size();
            r.apertures = file.apertures;
            r.items = file.items;
        } else if (r.error.empty()) {
            r.error = "not written: another layer failed, so the folder keeps its earlier files";
        }
    }
}

TGerberExportResult ExportGerber(TVemoDocument& document, const TGerberExportOptions& options) {
    TGerberExportResult result;
    result.error = PenWidthProblem(options.penWidth, options.textPenWidth);
    if (!result.error.empty()) return result;
    std::vector<TVemoLayerPtr> chosen;
    if (!ChooseLayers(document, options.layers, nullptr, chosen, result.error)) return result;

    std::map<std::string, int> uses;
    for (const TVemoLayerPtr& layer : chosen) ++uses[layer->GetName()];
    for (const auto& [name, count] : uses)
        if (count > 1)
            result.warnings.push_back(std::to_string(count) + " output layers are named \"" + name +
                                      "\": each replaces the file of the one before");

    // One walk sorts the objects by layer, so that a document of thousands of
    // layers is not walked once per layer.
    std::unordered_map<const TVemoLayer*, std::vector<TVemoObject*>> byLayer;
    // Keyed by the layer itself, not its name, so layers that share a name keep their objects
    // apart. Objects without a layer are dropped.
    for (TVemoObject* object : VisibleLeaves(document.GetRoot()))
        if (const TVemoLayerPtr layer = object->GetLayer()) byLayer[layer.get()].push_back(object);
    const std::vector<TVemoObject*> none;

    TLayerSetJob job;
    job.folder = options.folder;
    job.progress = options.progress;
    job.fileName = [](const TVemoLayer& layer, std::string& problem) {
        problem = FileNameProblem(layer.GetName());
        return problem.empty() ? layer.GetName() + ".gbr" : std::string();
    };
    job.build = [&](std::size_t index) {
        const TVemoLayerPtr& layer = chosen[index];
        // Uses find rather than the index operator, which would insert an entry for a layer
        // without objects while other threads read the map.
        const auto found = byLayer.find(layer.get());
        return BuildLayerFrom(
            PlotOrder(document.GetRoot(), layer, found != byLayer.end() ? found->second : none), document,
            layer, options.penWidth, options.textPenWidth);
    };
    WriteLayerSet(chosen, job, result);
    return result;
}
