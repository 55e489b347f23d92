// The real main window on a generated board, offscreen, driven by Qt events as
// a user's, each case timed from the event to the end of the design widget's
// paint that shows the final picture (no redraw left to do). The window fills
// a 1920 x 1080 desktop, with its panels docked beside the drawing.
//
// BM_WindowStartUp: reading the file, making and showing the window, until
// the whole board is on the screen.
// BM_WindowWheelZoom: one wheel notch, in and out by turns; counter "first_ms"
// is the first frame. The window keeps the pictures of the scales it showed, so
// this is a notch back to a scale seen before.
// BM_WindowWheelZoomNewScale: the same with those pictures dropped before each
// notch, so that every notch paints its scale afresh.
// BM_WindowWheelZoomAhead/n/1: a notch out to a scale not shown before, in
// the direction of the notch before it, after a pause in which the window
// painted that view ahead; /n/0: the same with that picture dropped before
// the notch (no pause).
// BM_WindowWheelZoomAfterEdit/n/1: a notch in, off the window's centre, after
// a Delete and a pause in which the window painted the notches either way
// ahead; /n/0: the same notch with those pictures dropped (no pause).
// BM_WindowDelete: Delete with one object selected.
// BM_WindowUndo: Ctrl+Z of that Delete.
// BM_WindowSelect: a click on an object with nothing selected, until it shows
// as selected.
// BM_WindowPan: a Space-drag, from the release of the button.
// BM_WindowPeakMemory: the peak resident size (counter peak_MB) of opening
// the board in a new window and deleting 32 objects one by one, each an undo
// step, with a wheel notch in and out between; run it alone, as the peak
// starts from what the process holds already.
//
// Each repetition is one event; the reported time is the median of five.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "app/Editor.h"
#include "app/Mainform.h"
#include "app/Vemoresource.h"
#include "archive/Vemodocumentfile.h"
#include "bench/support/Benchmain.h"
#include "boardgen/Boardgen.h"
#include "model/Vemodocument.h"
#include "model/Vemopart.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A board file of n objects and a settings file that puts the window over the
// whole 1920 x 1080 desktop, made once per size.
struct TBoardFiles {
    explicit TBoardFiles(int n) {
        board = dir.filePath(QStringLiteral("board.vbf")).toStdString();
        settings = dir.filePath(QStringLiteral("zelko.ini")).toStdString();
        std::string error;
        if (!WriteDocumentFile(*GenerateBoard(TBoardOptions{n, 1, true}), board, error))
            std::fprintf(stderr, "bench_window: %s\n", error.c_str());
        QFile ini(QString::fromStdString(settings));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[VemoForm]\nLeft=0\nTop=0\nWidth=1920\nHeight=1080\nWindowState=0\n");
        resources.Load(ZELKO_BITMAP_DIR);
    }
    QTemporaryDir dir;
    std::string board;
    std::string settings;
    TVemoResource resources;
};

TBoardFiles& Files(int n) {
    static std::unique_ptr<TBoardFiles> files;
    static int objects = 0;
    if (!files || objects != n) {
        files.reset();
        files = std::make_unique<TBoardFiles>(n);
        objects = n;
    }
    return *files;
}

// Runs the event loop until the design widget has finished a paint of the
// final picture after settled paints (and, when first is given, notes when
// the first paint after paints ended). False after 60 s.
bool WaitSettled(app::TVemoForm& form, int settled, int paints = -1, Clock::time_point* first = nullptr) {
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < give_up) {
        QApplication::processEvents(QEventLoop::AllEvents);
        const app::TDesignWidget* design = form.Design();
        if (first && paints >= 0 && design->Paints() > paints) {
            *first = Clock::now();
            paints = -1;
        }
        if (form.Context() && design->SettledPaints() > settled) return true;
    }
    return false;
}

std::unique_ptr<app::TVemoForm> OpenWindow(TBoardFiles& files) {
    std::string error;
    std::unique_ptr<TVemoDocument> document = app::LoadInitialDocument(files.board, error);
    if (!document) return nullptr;
    auto form = std::make_unique<app::TVemoForm>(files.resources, files.settings);
    form->Start(std::move(document));
    form->show();
    return form;
}

// One window per board size, open and settled, for the cases after the start-up.
struct TWindow {
    explicit TWindow(int n) : TWindow(Files(n)) {}
    explicit TWindow(TBoardFiles& boardFiles) : files(boardFiles) {
        form = OpenWindow(files);
        if (form) WaitSettled(*form, 0);
    }
    TBoardFiles& files;
    std::unique_ptr<app::TVemoForm> form;
};

TWindow& Window(int n) {
    static std::unique_ptr<TWindow> window;
    static int objects = 0;
    // Closed while the application still exists, not among the statics after it.
    [[maybe_unused]] static const bool closedAtEnd = (AtBenchEnd([] { window.reset(); }), true);
    if (!window || objects != n) {
        window.reset();
        window = std::make_unique<TWindow>(n);
        objects = n;
    }
    return *window;
}

void BM_WindowStartUp(benchmark::State& state) {
    TBoardFiles& files = Files(int(state.range(0)));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<app::TVemoForm> form = OpenWindow(files);
        if (!form || !WaitSettled(*form, 0)) {
            state.SkipWithError("the window did not settle");
            break;
        }
        state.SetIterationTime(Ms(Clock::now() - start) / 1000.0);
        form->hide();
        form.reset();
        QApplication::processEvents();
    }
}

void SendWheel(QWidget* design, QPoint at, int delta) {
    QWheelEvent wheel(QPointF(at), QPointF(design->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(design, &wheel);
}

void WheelZoom(benchmark::State& state, bool newScale) {
    TWindow& window = Window(int(state.range(0)));
    if (!window.form) {
        state.SkipWithError("the window did not open");
        return;
    }
    app::TDesignWidget* design = window.form->Design();
    const QPoint at(design->width() * 2 / 5, design->height() / 2);
    // In and out by turns across the repetitions, so the view stays near the whole board.
    static int i = 0;
    double first = 0;
    for (auto _ : state) {
        if (newScale) window.form->Context()->ForgetEarlierViews();
        const int settled = design->SettledPaints(), paints = design->Paints();
        Clock::time_point firstAt;
        const Clock::time_point start = Clock::now();
        SendWheel(design, at, i++ % 2 ? -120 : 120);
        if (!WaitSettled(*window.form, settled, paints, &firstAt)) {
            state.SkipWithError("the window did not settle");
            break;
        }
        state.SetIterationTime(Ms(Clock::now() - start) / 1000.0);
        first += Ms(firstAt - start);
    }
    state.counters["first_ms"] = first / double(std::max<std::int64_t>(1, state.iterations()));
}

void BM_WindowWheelZoom(benchmark::State& state) {
    WheelZoom(state, false);
}

void BM_WindowWheelZoomNewScale(benchmark::State& state) {
    WheelZoom(state, true);
}

// Does what action does to the window and waits until it has settled.
template <typename Action>
bool Settle(TWindow& window, Action&& action) {
    const int settled = window.form->Design()->SettledPaints();
    action();
    return WaitSettled(*window.form, settled);
}

// Lets the window paint ahead until it has no more to paint.
void WaitPaintedAhead(TVemoEventContext& context) {
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
    while (context.PaintsAhead() && Clock::now() < give_up)
        QApplication::processEvents(QEventLoop::AllEvents);
}

// Selects one object near the middle of the board with a click of the select tool.
bool SelectOne(TWindow& window, QPoint* where = nullptr) {
    app::TDesignWidget* design = window.form->Design();
    TVemoEventContext& context = *window.form->Context();
    QTest::mouseClick(design, Qt::LeftButton, {}, QPoint(1, 1));  // nothing selected
    TVemoPart& root = context.RootObject();
    for (int i = root.GetChildCount() / 2; i < root.GetChildCount(); ++i) {
        RectF b;
        root.GetChild(i)->GetBounds(b);
        const PointF centre =
            context.Document().GetViewMatrix().Map(PointF(b.x + b.width / 2, b.y + b.height / 2));
        const QPoint at(int(centre.x / design->devicePixelRatioF()),
                        int(centre.y / design->devicePixelRatioF()));
        if (!design->rect().contains(at)) continue;
        QTest::mouseClick(design, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        if (!context.Session().Selection().empty()) {
            if (where) *where = at;
            return true;
        }
    }
    return false;
}

// Times Delete (undo = false) or the Ctrl+Z after it (undo = true).
void DeleteOrUndo(benchmark::State& state, bool undo) {
    TWindow& window = Window(int(state.range(0)));
    if (!window.form) {
        state.SkipWithError("the window did not open");
        return;
    }
    app::TDesignWidget* design = window.form->Design();
    for (auto _ : state) {
        state.PauseTiming();
        if (!SelectOne(window)) {
            state.SkipWithError("no object to select");
            break;
        }
        WaitSettled(*window.form, design->SettledPaints() - 1);
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        int settled = design->SettledPaints();
        QTest::keyClick(design, Qt::Key_Delete);
        bool ok = WaitSettled(*window.form, settled);
        const double deleteMs = Ms(Clock::now() - start);
        start = Clock::now();
        settled = design->SettledPaints();
        QTest::keyClick(design, Qt::Key_Z, Qt::ControlModifier);
        ok = ok && WaitSettled(*window.form, settled);
        const double undoMs = Ms(Clock::now() - start);
        if (!ok) {
            state.SkipWithError("the window did not settle");
            break;
        }
        state.SetIterationTime((undo ? undoMs : deleteMs) / 1000.0);
    }
}

// A notch to a scale not shown before, timed, after untimed work that leaves
// a pause in which the window paints ahead (ahead) or with those pictures
// dropped. Not after an edit: a notch in and one back out, then, timed, one
// more out, and back in, so the view stays near the whole board. After an
// edit: a Delete, then, timed, a notch in, then back out and Ctrl+Z.
void WheelAhead(benchmark::State& state, bool afterEdit) {
    TWindow& window = Window(int(state.range(0)));
    const bool ahead = state.range(1) != 0;
    if (!window.form) {
        state.SkipWithError("the window did not open");
        return;
    }
    app::TDesignWidget* design = window.form->Design();
    TVemoEventContext& context = *window.form->Context();
    const QPoint at(design->width() * 2 / 5, design->height() / 2);
    const auto notch = [&](int delta) { return Settle(window, [&] { SendWheel(design, at, delta); }); };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers) {
        return Settle(window, [&] { QTest::keyClick(design, k, modifiers); });
    };
    const int delta = afterEdit ? 120 : -120;
    for (auto _ : state) {
        bool ok = false;
        if (afterEdit) {
            ok = SelectOne(window) && key(Qt::Key_Delete, {});
        } else {
            context.ForgetEarlierViews();
            ok = notch(120) && notch(-120);
        }
        if (ok) WaitPaintedAhead(context);
        if (!ahead) context.ForgetEarlierViews();
        const Clock::time_point start = Clock::now();
        ok = ok && notch(delta);
        state.SetIterationTime(Ms(Clock::now() - start) / 1000.0);
        ok = ok && notch(-delta) && (!afterEdit || key(Qt::Key_Z, Qt::ControlModifier));
        if (!ok) {
            state.SkipWithError("the window did not settle");
            break;
        }
    }
}

void BM_WindowWheelZoomAhead(benchmark::State& state) {
    WheelAhead(state, false);
}

void BM_WindowWheelZoomAfterEdit(benchmark::State& state) {
    WheelAhead(state, true);
}

void BM_WindowDelete(benchmark::State& state) {
    DeleteOrUndo(state, false);
}

void BM_WindowUndo(benchmark::State& state) {
    DeleteOrUndo(state, true);
}

void BM_WindowSelect(benchmark::State& state) {
    TWindow& window = Window(int(state.range(0)));
    if (!window.form) {
        state.SkipWithError("the window did not open");
        return;
    }
    app::TDesignWidget* design = window.form->Design();
    TVemoEventContext& context = *window.form->Context();
    for (auto _ : state) {
        state.PauseTiming();
        // Where SelectOne found an object, with nothing selected again.
        QPoint at;
        if (!SelectOne(window, &at)) {
            state.SkipWithError("no object to select");
            break;
        }
        QTest::mouseClick(design, Qt::LeftButton, {}, QPoint(1, 1));
        WaitSettled(*window.form, design->SettledPaints() - 1);
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        const int settled = design->SettledPaints();
        QTest::mouseClick(design, Qt::LeftButton, {}, at);
        const bool ok = WaitSettled(*window.form, settled) && !context.Session().Selection().empty();
        state.SetIterationTime(Ms(Clock::now() - start) / 1000.0);
        if (!ok) {
            state.SkipWithError("the click selected nothing");
            break;
        }
    }
}

void BM_WindowPan(benchmark::State& state) {
    TWindow& window = Window(int(state.range(0)));
    if (!window.form) {
        state.SkipWithError("the window did not open");
        return;
    }
    app::TDesignWidget* design = window.form->Design();
    const QPoint from(design->width() / 2, design->height() / 2);
    static int i = 0;  // there and back by turns across the repetitions
    for (auto _ : state) {
        const QPoint to = from + (i++ % 2 ? QPoint(-150, -80) : QPoint(150, 80));
        QTest::keyPress(design, Qt::Key_Space);
        QTest::mousePress(design, Qt::LeftButton, {}, from);
        for (int k = 1; k <= 4; ++k) QTest::mouseMove(design, from + (to - from) * k / 4);
        const int settled = design->SettledPaints();
        const Clock::time_point start = Clock::now();
        QTest::mouseRelease(design, Qt::LeftButton, {}, to);
        const bool ok = WaitSettled(*window.form, settled);
        state.SetIterationTime(Ms(Clock::now() - start) / 1000.0);
        QTest::keyRelease(design, Qt::Key_Space);
        QTest::qWait(60);  // the release of Space waits for a repeat's press
        if (!ok) {
            state.SkipWithError("the window did not settle");
            break;
        }
    }
}

void BM_WindowPeakMemory(benchmark::State& state) {
    TBoardFiles& files = Files(int(state.range(0)));
    for (auto _ : state) {
        ResetPeakMemory();
        const double before = StatusMegabytes("VmRSS");
        TWindow window(files);
        if (!window.form) {
            state.SkipWithError("the window did not open");
            break;
        }
        state.counters["open_MB"] = StatusMegabytes("VmRSS");
        state.counters["open_peak_MB"] = StatusMegabytes("VmHWM");
        app::TDesignWidget* design = window.form->Design();
        const QPoint at(design->width() / 2, design->height() / 2);
        bool ok = true;
        for (int i = 0; i < 32 && ok; ++i) {
            ok = SelectOne(window);
            int settled = design->SettledPaints();
            QTest::keyClick(design, Qt::Key_Delete);
            ok = ok && WaitSettled(*window.form, settled);
            settled = design->SettledPaints();
            SendWheel(design, at, i % 2 ? -120 : 120);
            ok = ok && WaitSettled(*window.form, settled);
        }
        if (!ok) {
            state.SkipWithError("the window did not settle");
            break;
        }
        state.counters["steps"] = double(window.form->Context()->History().Count());
        state.counters["before_MB"] = before;
        state.counters["peak_MB"] = StatusMegabytes("VmHWM");
        state.SetIterationTime(0.001);
        window.form->hide();
    }
}

}  // namespace

// Each repetition is one user action: the median of five is the figure.
BENCHMARK(BM_WindowStartUp)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowWheelZoom)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowDelete)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowUndo)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowSelect)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPan)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// After the others, which run at the view the notches of BM_WindowWheelZoom left.
BENCHMARK(BM_WindowWheelZoomNewScale)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Each size with the pictures painted ahead (1) and dropped (0).
void AheadArgs(benchmark::internal::Benchmark* b) {
    b->Args({20000, 1})
        ->Args({20000, 0})
        ->Args({100000, 1})
        ->Args({100000, 0})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_WindowWheelZoomAhead)->Apply(AheadArgs);
BENCHMARK(BM_WindowWheelZoomAfterEdit)->Apply(AheadArgs);
BENCHMARK(BM_WindowPeakMemory)
    ->Arg(100000)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
