/*
 * Joins the editor's event context to Qt. The drawing widget turns Qt's mouse, wheel, resize and
 * paint events into calls on the context, and the window answers the context's requests for
 * dialogs, status text, cursor and repaints. The window is built without a context: Start keeps
 * the document, and StartUp, run later from the event loop, makes the context and hands a pointer
 * to it to the menus, panels and check window, which the destructor takes back before the context
 * goes. Deferred drawing runs through two single-shot timers that both end in Idle. Qt gives
 * positions in logical pixels while the context works in device pixels, so each crossing
 * multiplies by the widget's pixel ratio.
 */
#include "app/Mainform.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/Checkform.h"
#include "app/Editor.h"
#include "app/Keymap.h"
#include "app/Numericform.h"
#include "app/Styleform.h"
#include "app/Vemoclipboard.h"
#include "app/Layeredit.h"
#include "app/Libraryform.h"
#include "app/Previewframe.h"
#include "app/Textform.h"
#include "app/Layerwindow.h"
#include "app/Menus.h"
#include "app/Swaplayerform.h"
#include "app/Vemodialogs.h"
#include "app/Versionform.h"
#include "app/Vemoformtemplate.h"
#include "app/Vemoresource.h"
#include "model/Vemodocument.h"
#include "model/Vemodrawstyle.h"
#include "states/Vemostatebank.h"

namespace app {

namespace {

// Packs modifiers and held buttons into one bit set: Ctrl with a left drag gives ssCtrl | ssLeft.
// Qt's buttons() no longer holds the button whose release is being reported, so a MouseUp arrives
// without that button's flag.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssShift;
    if (modifiers & Qt::AltModifier) s |= ssAlt;
    if (modifiers & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

// The main window's size on a first run: most of the screen, centred.
settings::TFormPlacement FirstRunPlacement() {
    // At most 1200 by 820 and at most nine tenths of the first screen area. With the 1280 x 800
    // fallback the width is 1152 and the height 720, placed at left 64 and top 40.
    settings::TFormPlacement p;
    const std::vector<QRect> screens = ScreenAreas();
    const QRect s = screens.empty() ? QRect(0, 0, 1280, 800) : screens.front();
    p.width = std::min(1200, s.width() * 9 / 10);
    p.height = std::min(820, s.height() * 9 / 10);
    p.left = s.left() + (s.width() - p.width) / 2;
    p.top = s.top() + (s.height() - p.height) / 2;
    return p;
}

}  // namespace

TDesignWidget::TDesignWidget(TVemoForm& form) : QWidget(&form), form_(form) {
    setObjectName("design");
    setAccessibleName(tr("デザイン"));
    // Without tracking Qt reports moves only while a button is down, and the context would get no
    // pointer position in between.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background under this attribute, so paintEvent has to cover the whole
    // widget itself; its white fills are there for that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
}

// Paints from back to front: the context's picture, the rubber band, the snap marker, the check
// rings. After the scale by 1/ratio one painter unit is one device pixel, so band, marker and
// mapped board points are used as they are, and sizes meant for the eye are multiplied by ratio.
void TDesignWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TVemoEventContext* context = form_.Context();
    if (!context) {
        // The widget can be shown before StartUp has made the context; until then it is blank
        // paper.
        painter.fillRect(rect(), Qt::white);
        ++paints_;
        return;
    }
    // A resize leaves the bitmaps empty until the next idle: draw them now
    // rather than show what the memory held.
    painting_ = true;
    // painting_ is set around this call so that a Present made from inside Idle does not start a
    // repaint within the running paint.
    if (context->RedrawPending()) context->Idle();
    painting_ = false;
    // Taken after Idle, which may just have redrawn the bitmap.
    const QImage& image = context->OverlayBitmap().Image();
    // The bitmap is in device pixels: drawn at 1/ratio it lands 1:1 on the screen.
    const qreal ratio = devicePixelRatioF();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    painter.drawImage(0, 0, image);
    // Until the bitmaps follow a resize, what they do not cover is paper.
    const int w = int(std::ceil(width() * ratio)), h = int(std::ceil(height() * ratio));
    // The size is rounded up here but cut down in ResizeDesign: a width of 801 at ratio 1.25 is
    // 1001.25, so a bitmap 1001 wide leaves column 1001 of 1002 to be filled. Without the fill
    // that column would keep stale pixels.
    if (image.width() < w) painter.fillRect(image.width(), 0, w - image.width(), h, Qt::white);
    if (image.height() < h) painter.fillRect(0, image.height(), w, h - image.height(), Qt::white);
    if (band_) {
        // Dotted in the rubber-band colour, over the picture only.
        const geom::Argb c = DrawStyle().GetColour(dcRubberBand);
        // fromRgb with a single packed value ignores its alpha, so the band is drawn opaque. The
        // cosmetic pen keeps its width of one pixel whatever the painter's scale.
        QPen pen(QColor::fromRgb(c), 1.0, Qt::DotLine);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The half pixel moves the line onto pixel centres: an edge at x = 10 is drawn at 10.5,
        // the middle of column 10.
        painter.drawRect(band_->translated(0.5, 0.5));
    }
    if (marker_) {
        // A ring with a cross, in the band's colour on a white halo, so it reads on any copper.
        const geom::Argb c = DrawStyle().GetColour(dcRubberBand);
        // At ratio 2 the ring's radius is 14 device pixels and each arm of the cross reaches 22.4,
        // which looks the same size as 7 and 11.2 at ratio 1.
        const qreal r = 7.0 * ratio;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        // The wider white pass must come first: the coloured one, half as wide, then leaves a
        // white rim of one logical pixel on either side.
        for (const auto& [colour, width] :
             {std::pair{QColor(Qt::white), 4.0 * ratio}, std::pair{QColor::fromRgb(c), 2.0 * ratio}}) {
            painter.setPen(QPen(colour, width));
            painter.drawEllipse(*marker_, r, r);
            painter.drawLine(*marker_ - QPointF(r * 1.6, 0), *marker_ + QPointF(r * 1.6, 0));
            painter.drawLine(*marker_ - QPointF(0, r * 1.6), *marker_ + QPointF(0, r * 1.6));
        }
    }
    // An edit is noticed at the next paint, by comparing the board's stamp with the one stored
    // along with the marks. Clearing the marks makes this test fail from then on, so the check
    // window is told once per set of findings.
    if (!checkMarks_.empty() && StampOf(*context) != checkStamp_) {
        // The board was edited: the findings no longer describe it.
        checkMarks_.clear();
        form_.checkForm_->BoardChanged();
    }
    if (!checkMarks_.empty()) {
        // A ring around each gap with its closest points joined, red on a white halo.
        const Matrix& view = context->Document().GetViewMatrix();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < int(checkMarks_.size()); ++i) {
            const PointF a = view.Map(checkMarks_[std::size_t(i)].first);
            const PointF b = view.Map(checkMarks_[std::size_t(i)].second);
            const QPointF pa(a.x, a.y), pb(b.x, b.y), mid = (pa + pb) / 2;
            const bool chosen = i == checkChosen_;
            // The ring encloses both points but has a smallest size to stay visible. At ratio 1,
            // points 30 pixels apart give 15 + 4 = 19; points 2 pixels apart give 5, raised to 8,
            // or to 12 for the chosen finding.
            const qreal r = std::max((chosen ? 12.0 : 8.0) * ratio, QLineF(pa, pb).length() / 2 + 4 * ratio);
            const qreal line = (chosen ? 3.0 : 2.0) * ratio;
            for (const auto& [colour, width] :
                 {std::pair{QColor(Qt::white), line + 2.0 * ratio}, std::pair{QColor(220, 20, 20), line}}) {
                painter.setPen(QPen(colour, width));
                painter.drawEllipse(mid, r, r);
                painter.drawLine(pa, pb);
            }
        }
    }
    ++paints_;
    // Counts separately the paints made when the context calls its picture final; paints_ also
    // counts the intermediate ones and the blank ones without a context.
    if (context->PictureFinal()) ++settledPaints_;
}

void TDesignWidget::resizeEvent(QResizeEvent*) {
    form_.ResizeDesign();
}

// The position is scaled to device pixels and its fraction dropped: x = 101 at ratio 1.5 is 151.5,
// passed on as 151. The other mouse handlers do the same, so a press and a release at one spot
// give the same pixel.
void TDesignWidget::mousePressEvent(QMouseEvent* event) {
    if (TVemoEventContext* c = form_.Context()) {
        const QPointF p = event->position() * devicePixelRatioF();
        c->MouseDown(ShiftOf(event->modifiers(), event->buttons()), int(p.x()), int(p.y()));
    }
}

// Qt sends press, release, double click, release. The context has therefore already had a plain
// MouseDown and MouseUp when this second MouseDown, marked ssDouble, arrives.
void TDesignWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (TVemoEventContext* c = form_.Context()) {
        const QPointF p = event->position() * devicePixelRatioF();
        c->MouseDown(ShiftOf(event->modifiers(), event->buttons()) | ssDouble, int(p.x()), int(p.y()));
    }
}

void TDesignWidget::mouseMoveEvent(QMouseEvent* event) {
    if (TVemoEventContext* c = form_.Context()) {
        const QPointF p = event->position() * devicePixelRatioF();
        c->MouseMove(ShiftOf(event->modifiers(), event->buttons()), int(p.x()), int(p.y()));
    }
}

void TDesignWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (TVemoEventContext* c = form_.Context()) {
        const QPointF p = event->position() * devicePixelRatioF();
        c->MouseUp(ShiftOf(event->modifiers(), event->buttons()), int(p.x()), int(p.y()));
    }
}

// Accepted even without a context, so the event does not travel on to the parent widgets.
void TDesignWidget::wheelEvent(QWheelEvent* event) {
    event->accept();
    TVemoEventContext* c = form_.Context();
    if (!c) return;
    // One zoom step per notch (120); finer wheels add up to notches.
    wheelRest_ += event->angleDelta().y();
    // wheelRest_ carries over between events: three deltas of 50 add up to 150, which makes one
    // step and leaves 30. Turning back first uses up the rest, and each pass brings it nearer to
    // zero, so the loop ends.
    const QPointF p = event->position() * devicePixelRatioF();
    while (wheelRest_ >= 120 || wheelRest_ <= -120) {
        const int step = wheelRest_ > 0 ? 120 : -120;
        wheelRest_ -= step;
        c->MouseWheel(ShiftOf(event->modifiers(), event->buttons()), step, int(p.x()), int(p.y()));
    }
}

// Builds the widgets while there is no context yet, so whatever needs one waits for StartUp. The
// order matters in places: the layer editor exists before the layer panel, which takes a reference
// to it, and both docked panels exist before MakeDocks wraps them.
TVemoForm::TVemoForm(const TVemoResource& resources, std::string settingsPath, QWidget* parent)
    : QMainWindow(parent), resources_(resources), settingsPath_(std::move(settingsPath)) {
    setObjectName(kSection);
    setWindowTitle("zelko");
    setWindowIcon(resources_.Icon("Pad"));
    LoadFormPlacement(*this, settingsPath_, kSection, FirstRunPlacement());

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    toolPanel_ = new QWidget(central);
    toolPanel_->setObjectName("toolPanel");
    toolPanel_->setAccessibleName(tr("ツール"));
    toolPanel_->setFixedWidth(TMenuControl::kPanelWidth);
    auto* column = new QVBoxLayout(toolPanel_);
    column->setContentsMargins(2, 2, 2, 2);
    // The layout's spacing is the gap between buttons, so pitch minus size puts the tops of
    // neighbouring buttons kButtonPitch apart.
    column->setSpacing(TMenuControl::kButtonPitch - TMenuControl::kButtonSize);
    column->setAlignment(Qt::AlignTop);
    // Must stay the first item of the column: StartUp finds this layout again with itemAt(0) to
    // put the main tools in it.
    auto* mainLayout = new QVBoxLayout;
    mainLayout->setSpacing(TMenuControl::kButtonPitch - TMenuControl::kButtonSize);
    column->addLayout(mainLayout);
    auto* rule = new QFrame(toolPanel_);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);
    subLayout_ = new QVBoxLayout;
    subLayout_->setSpacing(TMenuControl::kButtonPitch - TMenuControl::kButtonSize);
    column->addLayout(subLayout_);
    column->addStretch(1);
    auto* edge = new QFrame(central);
    edge->setFrameShape(QFrame::VLine);
    edge->setFrameShadow(QFrame::Sunken);
    design_ = new TDesignWidget(*this);
    row->addWidget(toolPanel_);
    row->addWidget(edge);
    // The stretch factor gives the drawing the width left over by the fixed tool panel and the
    // rule.
    row->addWidget(design_, 1);
    setCentralWidget(central);

    const QString positionNames[] = {tr("ポインタの位置"), tr("原点からの距離"), QString()};
    const QString positionTips[] = {tr("ポインタの位置 (mm)"),
                                    tr("原点からの距離 (mm)。原点は、ツールで最後にクリックした点です。"),
                                    QString()};
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 0; i < 3; ++i) {
        status_[i] = new QLabel(this);
        status_[i]->setObjectName(QStringLiteral("status%1").arg(i));
        status_[i]->setAccessibleName(positionNames[i]);
        status_[i]->setToolTip(positionTips[i]);
        if (i < 2) {
            status_[i]->setFont(fixed);
            // Measured from a long sample readout in the fixed-width font, so the labels keep
            // their place while the numbers change under a moving pointer.
            const int wide = QFontMetrics(fixed).horizontalAdvance("X -00000.000000 Y -00000.000000") + 16;
            status_[i]->setMinimumWidth(std::max(160, wide));
        } else {
            status_[i]->setMinimumWidth(50);
        }
        statusBar()->addWidget(status_[i]);
    }
    dialogs_ = std::make_unique<TVemoDialogs>(this);
    menus_ = new TVemoMenus(*this, settingsPath_);
    layerEdit_ = new TLayerEdit(this);
    layerWindow_ = new TLayerWindow(resources_, *layerEdit_, this);
    versionForm_ = new TVersionForm(this);
    swapLayerForm_ = new TSwapLayerForm(settingsPath_, this);
    menus_->SetDialog("version", versionForm_);
    menus_->SetDialog("swap_layer", swapLayerForm_);
    numeric_ = new TNumericForm(this);
    style_ = new TStyleForm(resources_, settingsPath_, this);
    textForm_ = new TTextForm(settingsPath_, this);
    libraryForm_ = new TLibraryForm(settingsPath_, this);
    MakeDocks();
    MakeOutputWindows();
    checkForm_ = new TCheckForm(*this, settingsPath_);

    // An interval of zero fires once the event loop has dealt with the events already waiting, so
    // input goes ahead of drawing work.
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, [this] {
        if (context_) context_->Idle();
    });
    // Wheel notches come a few tens of milliseconds apart while the wheel turns.
    pauseIdle_.setSingleShot(true);
    pauseIdle_.setInterval(40);
    connect(&pauseIdle_, &QTimer::timeout, this, [this] {
        if (context_) context_->Idle();
    });
}

// Undoes StartUp. The dock layout is saved while the docks still exist; then the key observer and
// the windows let go of the context, to which they hold plain pointers. The context is destroyed
// here in the body, before Qt's base destructor deletes the child widgets.
TVemoForm::~TVemoForm() {
    SaveDocks();
    if (style_) style_->SetContext(nullptr);
    if (keys_) qApp->removeEventFilter(keys_.get());
    keys_.reset();
    menus_->SetContext(nullptr, {});
    layerWindow_->SetContext(nullptr);
    swapLayerForm_->SetContext(nullptr);
    checkForm_->SetContext(nullptr);
    context_.reset();
}

// Takes ownership of the document and returns at once; the start-up follows when the event loop
// runs. Since this window is the timer's receiver, the call is dropped if the window is destroyed
// first.
void TVemoForm::Start(std::unique_ptr<TVemoDocument> document) {
    pending_ = std::move(document);
    QTimer::singleShot(0, this, &TVemoForm::StartUp);
}

void TVemoForm::StartUp() {
    // The start-up takes place once: a second run would add the tool buttons and the key filter
    // again.
    if (context_) return;
    context_ = std::make_unique<TVemoEventContext>(*this);
    menus_->SetContext(context_.get(), [] {
        std::string ignored;
        return LoadInitialDocument("", ignored);
    });
    context_->SetDocument(std::move(pending_));
    // Made in the order of the models, which SyncToolPanel relies on when it pairs models and
    // buttons by index.
    for (const auto& b : context_->MenuControl().MainButtons()) {
        QToolButton* button = MakeToolButton(*b, toolPanel_);
        static_cast<QVBoxLayout*>(toolPanel_->layout()->itemAt(0)->layout())->addWidget(button);
        mainButtons_.push_back(button);
    }
    SyncToolPanel();
    layerWindow_->SetContext(context_.get());
    swapLayerForm_->SetContext(context_.get());
    checkForm_->SetContext(context_.get());
    menus_->SetCommand("design_check", [this] {
        checkForm_->show();
        checkForm_->raise();
        checkForm_->activateWindow();
    });
    menus_->SetWindow("layer", layerDock_);
    // Key numbers arrive as Windows virtual keys, with a held key's release and press pairs
    // already joined into repeats. The second callback runs when the program loses the keyboard.
    keys_ = std::make_unique<TKeyObserver>(
        [this](int key, bool down, bool repeat) {
            if (!context_) return;
            down ? context_->KeyDown(key, repeat) : context_->KeyUp(key, repeat);
        },
        [this] { ReleaseKeys(); });
    // Installed on the application, not on the drawing, so a key also reaches the context when a
    // panel or one of its fields has the focus; IsEditorActive tells these cases apart.
    qApp->installEventFilter(keys_.get());
    style_->SetContext(context_.get());
    // Pads and parts are read once: files added later are seen after a restart.
    style_->PreviewFrame()->SetPadFolder(TVemoResource::ContentFolder("pad").string());
    libraryForm_->SetLibraryFolder(TVemoResource::ContentFolder("lib").string());
    menus_->SetWindow("style", styleDock_);
    menus_->SetCommand("fit", [this] { context_->ShowWholeArea(); });
    menus_->SetCommand("zoom_in", [this] { ZoomAtPointer(+1); });
    menus_->SetCommand("zoom_out", [this] { ZoomAtPointer(-1); });
    // Resize events that came before the context existed were dropped, so it gets its size here,
    // and before the whole board is fitted to the view.
    ResizeDesign();
    // Zoom and pan are not kept in the file: open on the whole board.
    context_->ShowWholeArea();
    // The style window and the layer panel came up too: the keyboard stays with the drawing.
    if (isVisible()) activateWindow();
    design_->setFocus();
}

void TVemoForm::ZoomAtPointer(int direction) {
    if (!context_) return;
    // As one wheel notch: about the pointer when it is over the drawing, else about its middle.
    const QPoint local = design_->mapFromGlobal(QCursor::pos());
    // Both choices are logical positions, hence the scaling. The centre is taken from a QRectF
    // because the integer rectangle's centre is rounded down: a widget 801 wide has its middle at
    // 400.5.
    const QPointF at = (design_->rect().contains(local) ? QPointF(local) : QRectF(design_->rect()).center()) *
                       design_->devicePixelRatioF();
    context_->MouseWheel(0, direction > 0 ? 120 : -120, int(at.x()), int(at.y()));
}

void TVemoForm::ReleaseKeys() {
    // Keys let go in another program are never reported: let go of them here,
    // or a held Space would keep the pan tool after coming back.
    if (!context_) return;
    // Letters have their upper-case character code as virtual key, so 'X' can stand for the key. A
    // KeyUp goes just to keys whose bit is set, so no release is reported for a key that was not
    // held.
    for (int key :
         {vk::Space, int('X'), int('Y'), int('Z'), int('R'), int('M'), int('G'), vk::Control, vk::Shift})
        if (context_->Session().keys.Flags() & TVemoKeyState::BitOf(key)) context_->KeyUp(key);
}

// Wraps both panels in docks, sets the first-run sizes, then lays the saved arrangement over them.
// The restore has to come last, or the default sizes would replace the user's.
void TVemoForm::MakeDocks() {
    const auto dock = [this](QWidget* panel, const char* name) {
        auto* d = new QDockWidget(panel->windowTitle(), this);
        // Qt matches docks to a saved state by object name: the names must differ from each other
        // and stay the same between runs, or the saved place is lost.
        d->setObjectName(name);
        d->setAccessibleName(panel->accessibleName());
        d->setWidget(panel);
        d->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(Qt::RightDockWidgetArea, d, Qt::Vertical);
        return d;
    };
    styleDock_ = dock(style_, "StyleDock");
    layerDock_ = dock(layerWindow_, "LayerDock");
    // First run: the style window over the layer panel, beside the drawing, so
    // nothing covers the board however small the screen.
    resizeDocks({styleDock_}, {TStyleForm::kFirstWidth}, Qt::Horizontal);
    resizeDocks({styleDock_, layerDock_}, {TStyleForm::kFirstHeight, 320}, Qt::Vertical);
    const settings::TIniFile ini = settings::ReadSettingsFile(settingsPath_);
    // restoreState refuses data saved under another version number and changes nothing, so after a
    // change of kDocksVersion the first-run arrangement stands.
    if (const auto state = ini.Find(kSection, kDocksKey))
        restoreState(QByteArray::fromBase64(QByteArray::fromStdString(*state)), kDocksVersion);
}

void TVemoForm::SaveDocks() {
    // The state is binary; base64 turns it into plain text that fits an entry of the settings
    // file, and MakeDocks decodes it again.
    const std::string state = saveState(kDocksVersion).toBase64().toStdString();
    std::string error;
    // A placement that cannot be written is not worth a message at exit.
    settings::UpdateSettingsFile(
        settingsPath_, [&](settings::TIniFile& ini) { ini.WriteString(kSection, kDocksKey, state); }, error);
}

// Called for each resize of the drawing and once by StartUp. Sizes are cut to whole device pixels;
// paintEvent fills the partial column or row that may remain.
void TVemoForm::ResizeDesign() {
    if (!context_) return;
    const qreal ratio = design_->devicePixelRatioF();
    context_->Resize(int(design_->width() * ratio), int(design_->height() * ratio));
}

QToolButton* TVemoForm::MakeToolButton(TVemoToolButton& model, QWidget* parent) {
    auto* button = new QToolButton(parent);
    // The command name doubles as the widget's object name, by which ToolButton looks it up.
    button->setObjectName(QString::fromStdString(model.CommandName()));
    // The tool panel's tooltips are written in the states; their translation is ours.
    const QString tip = QCoreApplication::translate("TMenuControl", model.Tooltip().c_str());
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(TMenuControl::kButtonSize, TMenuControl::kButtonSize);
    button->setIconSize(QSize(24, 24));
    // A click on a tool must not take the keyboard focus away from the drawing.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(model.IsMainTool() || model.IsToggle());
    const QIcon icon = resources_.Icon(model.Picture());
    // A tool without a picture shows the first three letters of its command, so it can still be
    // told apart and clicked.
    if (icon.isNull())
        button->setText(QString::fromStdString(model.CommandName()).left(3));
    else
        button->setIcon(icon);
    const std::string& command = model.CommandName();
    // The lambda holds a copy of the command and looks the model up at the click. A pointer to the
    // model could dangle, because the sub tools are replaced while their old buttons may still
    // exist.
    connect(button, &QToolButton::clicked, this, [this, command] {
        if (!context_) return;
        if (TVemoToolButton* b = context_->MenuControl().Find(command)) context_->MenuControl().UserClick(*b);
        // Qt has already flipped a checkable button by the time clicked arrives; this sets it back
        // to what the model says, for instance when the current tool is clicked again.
        SyncToolPanel();
    });
    return button;
}

// Null when the command has no button on the panel now. Replaced sub buttons that still wait for
// deletion are not found, as they have left subButtons_.
QToolButton* TVemoForm::ToolButton(const std::string& command) {
    for (QToolButton* b : mainButtons_)
        if (b->objectName().toStdString() == command) return b;
    for (QToolButton* b : subButtons_)
        if (b->objectName().toStdString() == command) return b;
    return nullptr;
}

// Brings the buttons in line with the models. The sub buttons are rebuilt when the generation
// number differs from the one last shown; the pressed states are copied at each call.
void TVemoForm::SyncToolPanel() {
    if (!context_) return;
    const TMenuControl& menu = context_->MenuControl();
    if (menu.SubToolGeneration() != subGeneration_) {
        // Later: the old buttons may be the sender of the click being handled.
        for (QToolButton* b : subButtons_) {
            b->hide();
            b->deleteLater();
        }
        subButtons_.clear();
        for (const auto& model : menu.SubButtons()) {
            QToolButton* button = MakeToolButton(*model, toolPanel_);
            subLayout_->addWidget(button);
            subButtons_.push_back(button);
        }
        subGeneration_ = menu.SubToolGeneration();
    }
    // Pairs models and buttons by index, stopping at the shorter list. setChecked does not emit
    // clicked, so this cannot run back into UserClick.
    const auto sync = [](const std::vector<std::unique_ptr<TVemoToolButton>>& models,
                         const std::vector<QToolButton*>& buttons) {
        for (std::size_t i = 0; i < models.size() && i < buttons.size(); ++i)
            if (buttons[i]->isCheckable()) buttons[i]->setChecked(models[i]->IsDown());
    };
    sync(menu.MainButtons(), mainButtons_);
    sync(menu.SubButtons(), subButtons_);
}

// Shown without a time limit: it stays until SetStatusText writes one of the first two panels or
// another message replaces it.
void TVemoForm::ShowWritten(const std::string& text) {
    statusBar()->showMessage(QString::fromStdString(text));
}

// Qt hides the labels while a message is shown, so it is cleared first for the two position
// readouts. Panel 2 leaves the message alone, and a number outside 0 to 2 is ignored.
void TVemoForm::SetStatusText(int panel, const std::string& text) {
    // The readouts come back over a message about a written file.
    if (panel < 2 && !statusBar()->currentMessage().isEmpty()) statusBar()->clearMessage();
    if (panel >= 0 && panel < 3) status_[panel]->setText(QString::fromStdString(text));
}

// "[*]" is where Qt shows the mark of unsaved changes ("*" here).
void TVemoForm::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption) + QStringLiteral("[*]"));
}

void TVemoForm::ShowModified(bool modified) {
    // Asked after every redraw: the title is set again only when the mark changes.
    if (isWindowModified() != modified) setWindowModified(modified);
}

void TVemoForm::SetCursor(int id) {
    // Each cursor is made on first use and kept by id, since the cursor may change often as the
    // pointer moves.
    auto it = cursors_.find(id);
    if (it == cursors_.end()) it = cursors_.emplace(id, TVemoResource::Cursor(id)).first;
    design_->setCursor(it->second);
}

void TVemoForm::Present(const TDIBitmap&) {
    // Inside a paint the picture is about to be drawn anyway.
    if (!design_->painting_) design_->repaint();
}

void TVemoForm::ScheduleIdle() {
    // New work: the pause that work after a pause waits for starts again after it.
    pauseIdle_.stop();
    // A timer already running is left as it is, so several requests before the event loop comes
    // round make one Idle.
    if (!idle_.isActive()) idle_.start();
}

void TVemoForm::ScheduleIdleAfterPause() {
    // Each call starts the wait again: calls at 0, 30 and 60 ms lead to one Idle at about 100 ms.
    // A ScheduleIdle in between cancels it, so work still wanted after that has to be asked for
    // anew.
    pauseIdle_.start();
}

void TVemoForm::ToolPanelChanged() {
    SyncToolPanel();
}

TAnswer TVemoForm::AskYesNoCancel(const std::string& question) {
    const auto answer = QMessageBox::question(this, "zelko", QString::fromStdString(question),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Escape or closing the box counts as Cancel, so leaving the question open never passes for a
    // No.
    return answer == QMessageBox::Yes  ? TAnswer::Yes
           : answer == QMessageBox::No ? TAnswer::No
                                       : TAnswer::Cancel;
}

TChangedFileAnswer TVemoForm::AskChangedFile(const std::string& name) {
    QMessageBox box(QMessageBox::Warning, "zelko",
                    tr("ファイル \"%1\" は、開いた後 (または保存した後) "
                       "に他のプログラムかウィンドウで書き換えられています。\n"
                       "上書きすると、その変更は失われます。")
                        .arg(QString::fromStdString(name)),
                    QMessageBox::NoButton, this);
    box.setObjectName("ChangedFileBox");
    QPushButton* overwrite = box.addButton(tr("上書き"), QMessageBox::DestructiveRole);
    QPushButton* saveAs = box.addButton(tr("名前を付けて保存..."), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    overwrite->setObjectName("Overwrite");
    saveAs->setObjectName("SaveAs");
    // Enter picks the choice that keeps the other program's changes; Escape or closing the box
    // ends as Cancel.
    box.setDefaultButton(saveAs);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == overwrite) return TChangedFileAnswer::Overwrite;
    if (box.clickedButton() == saveAs) return TChangedFileAnswer::SaveAs;
    return TChangedFileAnswer::Cancel;
}

std::optional<std::string> TVemoForm::AskSaveFileName() {
    return dialogs_->AskSave(TFileKind::Document);
}

std::optional<std::string> TVemoForm::AskOpenFileName(TFileKind kind) {
    return dialogs_->AskOpen(kind);
}

void TVemoForm::AddRecentFile(const std::string& name) {
    menus_->AddRecentFile(name);
}

void TVemoForm::RefreshLayers() {
    if (layerWindow_) layerWindow_->RebuildRows();
}

void TVemoForm::ShowError(const std::string& message) {
    QMessageBox::warning(this, "zelko", QString::fromStdString(message));
}

// False while a dialog is the active window. With no focused widget the casts give null and the
// answer is true. A combo box counts as a field just when it is editable; otherwise its keys are
// left to the tools.
bool TVemoForm::IsEditorActive() {
    if (!isActiveWindow()) return false;
    // Keys typed into a field are the field's, not the tools'.
    QWidget* focus = QApplication::focusWidget();
    return !(qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
             qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
             (qobject_cast<QComboBox*>(focus) && static_cast<QComboBox*>(focus)->isEditable()));
}

void TVemoForm::ShowSnapMarker(const std::optional<PointF>& pixels) {
    const std::optional<QPointF> marker =
        pixels ? std::optional<QPointF>(QPointF(pixels->x, pixels->y)) : std::nullopt;
    // An unchanged marker asks for no repaint, which keeps pointer moves on the same snap point
    // cheap.
    if (marker == design_->marker_) return;
    design_->marker_ = marker;
    design_->update();
}

// The marks are point pairs in board coordinates, and stamp says which state of the board they
// describe; paintEvent drops them once the board's stamp differs. An index in chosen that matches
// no mark highlights none.
void TVemoForm::ShowCheckMarks(std::vector<std::pair<PointF, PointF>> marks, int chosen,
                               const TBoardStamp& stamp) {
    design_->checkMarks_ = std::move(marks);
    design_->checkChosen_ = chosen;
    design_->checkStamp_ = stamp;
    design_->update();
}

// The rectangle is in device pixels, like the picture it lies on; an empty value takes the band
// away.
void TVemoForm::ShowRubberBand(const std::optional<RectF>& pixels) {
    const bool had = design_->band_.has_value();
    design_->band_.reset();
    if (pixels) design_->band_ = QRectF(pixels->x, pixels->y, pixels->width, pixels->height);
    // Showing it is up to the Present that follows; taking it away needs a paint.
    if (had && !pixels) design_->update();
}

std::optional<Matrix> TVemoForm::AskNumericTransform(PointF anchor) {
    // The anchor has to be set before exec, which blocks until the dialog closes; a cancelled
    // dialog gives no matrix.
    numeric_->SetAnchor(anchor);
    if (numeric_->exec() != QDialog::Accepted) return std::nullopt;
    return numeric_->Transform();
}

bool TVemoForm::EditTextModal(TVemoString& text) {
    textForm_->EditText(text);
    return textForm_->exec() == QDialog::Accepted;
}

const TVemoFont* TVemoForm::CurrentTextFont() {
    return &textForm_->CurrentFont();
}

const TVemoGroup* TVemoForm::SelectedPad() {
    return style_ ? style_->PreviewFrame()->SelectedPad() : nullptr;
}

// Null when cancelled. The part belongs to the library window and is replaced when another file is
// chosen there, so a caller that wants to keep it needs its own copy; after OK with nothing chosen
// yet it is an empty group.
const TVemoGroup* TVemoForm::ChooseLibraryPart() {
    if (libraryForm_->exec() != QDialog::Accepted) return nullptr;
    return &libraryForm_->ChosenPart();
}

void TVemoForm::ShowSelectionStyle() {
    if (style_) style_->SurfaceFrame()->Refresh();
}

void TVemoForm::RefreshDesignPanel() {
    if (style_) style_->DesignFrame()->Refresh();
}

void TVemoForm::SetClipboardObjects(const std::string& bytes) {
    // The app:: prefix is needed: without it the name would mean this member function, which would
    // call itself without end.
    app::SetClipboardObjects(bytes);
}

std::optional<std::string> TVemoForm::ClipboardObjects() {
    return app::ClipboardObjects();
}

void TVemoForm::closeEvent(QCloseEvent* event) {
    // Asked before anything is written: on Cancel the window stays open and the stored placement
    // is untouched. The dock layout is saved later, by the destructor.
    if (context_ && context_->QuerySave() == TAnswer::Cancel) {
        event->ignore();
        return;
    }
    std::string error;
    // A placement that cannot be written is not worth keeping the window open for.
    SaveFormPlacement(*this, settingsPath_, kSection, error);
    event->accept();
}

}  // namespace app
