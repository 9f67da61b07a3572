// SPDX-License-Identifier: MIT
#include "vcl/Application.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <vector>

#include "vcl/Exception.h"
#include "vcl/Form.h"
#include "vcl/Synchronize.h"
#include "vcl/internal/Accessibility.h"
#include "vcl/internal/Bridge.h"
#include "vcl/internal/QtText.h"
#include "vcl/internal/Widgets.h"

TApplication* Application = nullptr;

namespace {

// The window system's application. It keeps references to its arguments, and the program
// takes none from its command line, so it gets a fixed set that outlives it.
int qtArgc = 1;
char qtProgramName[] = "bmpconv";
char* qtArgv[] = {qtProgramName, nullptr};
QApplication* qtApplication = nullptr;

// The window font's face as the layout names it, drawn with an installed Japanese gothic of
// the same metrics.
void SubstituteWindowFont() {
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
}

// What the window system says while it comes up, held back: a fatal message there means it
// found no display, reported as one line of the program's own; anything else is passed on
// once it is up.
struct StartUpMessages {
    struct Message {
        QtMsgType type;
        // What a context points at lives as long as the program (names and literals).
        const char* file;
        int line;
        const char* function;
        const char* category;
        QString text;
    };
    static inline std::string_view noDisplay;
    static inline std::vector<Message> held;

    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(noDisplay.size()), noDisplay.data());
            std::fflush(stderr);
            std::_Exit(1);
        }
        held.push_back(
            {type, context.file, context.line, context.function, context.category, text});
    }
};

QApplication* StartWindowSystem(std::string_view noDisplay) {
    StartUpMessages::noDisplay = noDisplay;
    const QtMessageHandler previous = qInstallMessageHandler(&StartUpMessages::Hold);
    auto* application = new QApplication(qtArgc, qtArgv);
    qInstallMessageHandler(previous);
    for (const StartUpMessages::Message& message : StartUpMessages::held) {
        qt_message_output(
            message.type,
            QMessageLogContext(message.file, message.line, message.function, message.category),
            message.text);
    }
    StartUpMessages::held.clear();
    return application;
}

QWidget* BoxParent() {
    TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
    return main != nullptr ? vcl::WidgetOf(main) : nullptr;
}

// Ctrl+C copies a box's caption and text, laid out as the original platform's boxes copy
// theirs, so a user can paste a list of failed files somewhere.
void CopyOnCtrlC(QMessageBox* box) {
    auto* copy = new QShortcut(QKeySequence::Copy, box);
    QObject::connect(copy, &QShortcut::activated, box, [box] {
        const QString rule = QStringLiteral("---------------------------\n");
        QGuiApplication::clipboard()->setText(rule + box->windowTitle() + u'\n' + rule +
                                              box->text() + u'\n' + rule + QStringLiteral("OK\n") +
                                              rule);
    });
}

// Room in a window manager's title bar besides the caption: the window's icon, up to three
// buttons and the margins between them.
constexpr int kTitleBarRoom = 128;

// Qt sizes a box by its text alone, so a short text under a longer caption leaves the caption
// cut off in the title bar; the original platform's boxes widen to show it. The caption is
// measured in the box's font made bold, as title bars draw theirs.
void FitCaption(QMessageBox* box) {
    QFont title = box->font();
    title.setBold(true);
    const int need = QFontMetrics(title).horizontalAdvance(box->windowTitle()) + kTitleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// A box is a dialog with a caption and a close button, nothing to minimize or maximize, and
// its buttons carry text alone, as the original platform's boxes; styles of some desktops
// would add icons to them and window managers would offer the buttons of a main window.
void MakeDialogLike(QMessageBox* box) {
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    for (QAbstractButton* button : box->buttons()) {
        button->setIcon(QIcon());
    }
}

// A box's modality is set before its window flags: setting it gives the box a dialog's
// default flags again.
QMessageBox* MakeBox(QMessageBox::Icon icon, const std::string& text, const std::string& caption,
                     Qt::WindowModality modality) {
    auto* box = new QMessageBox(BoxParent());
    box->setWindowModality(modality);
    CopyOnCtrlC(box);
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);
    box->setText(vcl::ToBoxText(text));
    box->setWindowTitle(vcl::ToQString(caption));
    box->setStandardButtons(QMessageBox::Ok);
    MakeDialogLike(box);
    FitCaption(box);
    return box;
}

// The boxes of other threads that are up and waiting to be closed, oldest first.
std::vector<QPointer<QMessageBox>> waitingBoxes;

// After a modal box of the window's thread, the keyboard goes back to the box another thread
// still waits on, not to the main window behind it, and that box comes to the top.
void ReturnToWaitingBox() {
    std::erase_if(waitingBoxes, [](const QPointer<QMessageBox>& box) { return box.isNull(); });
    for (auto it = waitingBoxes.rbegin(); it != waitingBoxes.rend(); ++it) {
        QMessageBox* box = it->data();
        if (box->isVisible()) {
            box->raise();
            box->activateWindow();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }
}

void ShowModal(QMessageBox* box) {
    // The box goes with its parent if that is destroyed while the box is up.
    QPointer<QMessageBox> guard(box);
    box->exec();
    delete guard.data();
    ReturnToWaitingBox();
}

}  // namespace

TApplication::TApplication() : TComponent(nullptr) {
    if (Application != nullptr) {
        throw Exception("TApplication: there is one application object per process");
    }
    Application = this;
}

TApplication::~TApplication() {
    DestroyComponents();
    if (initialized_) {
        vcl::CloseBridge();
        delete qtApplication;
        qtApplication = nullptr;
    }
    Application = nullptr;
}

void TApplication::Initialize(std::string_view noDisplay) {
    if (initialized_) {
        return;
    }
    qtApplication = StartWindowSystem(noDisplay);
    // Run ends when the main form closes, whatever other window is still up.
    QApplication::setQuitOnLastWindowClosed(false);
    SubstituteWindowFont();
    vcl::InstallAccessibility();
    vcl::OpenBridge(qtApplication);
    initialized_ = true;
}

void TApplication::FormCreated(TForm* form) {
    if (mainForm_ == nullptr) {
        mainForm_ = form;
        ShowTitleAsIconName();
    }
}

void TApplication::SetTitle(std::string title) {
    title_ = std::move(title);
    ShowTitleAsIconName();
}

void TApplication::ShowTitleAsIconName() {
    if (mainForm_ != nullptr) {
        vcl::WidgetOf(mainForm_)->setWindowIconText(vcl::ToQString(title_));
    }
}

void TApplication::SetDesktopFileName(const std::string& name) {
    QGuiApplication::setDesktopFileName(vcl::ToQString(name));
}

void TApplication::SetIcon(const std::vector<std::string_view>& pictures) {
    QIcon icon;
    for (const std::string_view picture : pictures) {
        QPixmap pixmap;
        if (pixmap.loadFromData(reinterpret_cast<const uchar*>(picture.data()),
                                static_cast<uint>(picture.size()))) {
            icon.addPixmap(pixmap);
        }
    }
    if (icon.isNull()) {
        throw Exception("TApplication: the icon holds no picture");
    }
    QApplication::setWindowIcon(icon);
}

void TApplication::FormDestroyed(TForm* form) {
    if (mainForm_ == form) {
        mainForm_ = nullptr;
    }
}

void TApplication::Run() {
    if (mainForm_ == nullptr || !initialized_) {
        return;
    }
    mainForm_->Show();
    QApplication::exec();
}

void TApplication::MessageBox(const std::string& text, const std::string& caption) {
    if (vcl::OnWindowThread()) {
        ShowModal(MakeBox(QMessageBox::NoIcon, text, caption, Qt::ApplicationModal));
        return;
    }
    // The box lives on the window's thread; only this thread waits. The connection holds the
    // only promise, so the wait also ends if the box is destroyed unclosed.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> waited = closed->get_future();
    Synchronize([&text, &caption, closed]() mutable {
        QMessageBox* box = MakeBox(QMessageBox::NoIcon, text, caption, Qt::NonModal);
        QObject::connect(box, &QDialog::finished, box, [box, closed = std::move(closed)]() mutable {
            if (closed) {
                closed->set_value();
                closed.reset();
            }
            box->deleteLater();
        });
        waitingBoxes.emplace_back(box);
        box->show();
    });
    waited.wait();
}

void TApplication::ShowException(const Exception& e) {
    if (!vcl::OnWindowThread()) {
        Synchronize([&] { ShowException(e); });
        return;
    }
    ShowModal(MakeBox(QMessageBox::Critical, e.Message(), title_, Qt::ApplicationModal));
}
