/*
 * Attaches behaviour to existing widgets through event filters instead of subclasses. hookEvents
 * creates an EventHook owned by the target, and every other function here builds its lambda and
 * installs it through hookEvents. The file-list drag keeps its press state in shared pointers
 * captured by the lambda. The folder drop, the typed-character filter and the select-all each act
 * on a single event kind and let every other event pass.
 */
#include "main_window/tab_event_hooks.h"

#include "main_window/join_tab_drag_mime.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

class EventHook final : public QObject {
public:
    // Parenting the hook to the target means Qt deletes it together with the target.
    EventHook(QObject* target, std::function<bool(QEvent*)> handler) : QObject(target), handler_(std::move(handler)) {
        target->installEventFilter(this);
    }

protected:
    // A true result from the handler stops the event from reaching the target.
    bool eventFilter(QObject*, QEvent* event) override { return handler_(event); }

private:
    std::function<bool(QEvent*)> handler_;
};

// Linear scan; stops at the first selected entry.
bool hasSelection(const QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) return true;
    return false;
}

}  // namespace

void hookEvents(QObject* target, std::function<bool(QEvent*)> handler) { new EventHook(target, std::move(handler)); }

void makeFileListDragSource(QListWidget* files) {
    // Tracking on both the list and its viewport delivers mouse moves with no button held, which
    // the tooltip below needs.
    files->setMouseTracking(true);
    files->viewport()->setMouseTracking(true);
    // Shared pointers let the lambda's captured copies share one press position and pressed flag
    // across calls.
    auto pressAt = std::make_shared<QPoint>();
    auto pressed = std::make_shared<bool>(false);
    hookEvents(files->viewport(), [files, pressAt, pressed](QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            *pressed = mouse->button() == Qt::LeftButton;
            *pressAt = mouse->position().toPoint();
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            *pressed = false;
            return false;
        }
        if (event->type() != QEvent::MouseMove) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // With no button down only the tooltip is updated, emptied when the pointer is over no
        // entry.
        if (mouse->buttons() == Qt::NoButton) {
            const QListWidgetItem* under = files->itemAt(at);
            files->setToolTip(under ? under->text() : QString());
            return false;
        }
        if (mouse->buttons() != Qt::LeftButton || !*pressed) return false;
        // The drag waits until the pointer has moved the platform's drag distance, measured as
        // Manhattan length, from the press point.
        if ((at - *pressAt).manhattanLength() < QApplication::startDragDistance()) return false;
        *pressed = false;
        if (!hasSelection(files)) return false;
        auto* drag = new QDrag(files);
        drag->setMimeData(dragdata::fileListData());
        // Returning true afterwards keeps the list from handling this move as well.
        drag->exec(Qt::CopyAction);
        return true;
    });
}

void acceptFolderDrops(QListWidget* folders, std::function<void(const QString& folder)> open) {
    folders->setAcceptDrops(true);
    folders->viewport()->setAcceptDrops(true);
    hookEvents(folders->viewport(), [open = std::move(open)](QEvent* event) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                // Enter and move events are swallowed in both cases so the list's own drop
                // handling never runs; data that yields no local files is refused.
                if (dragdata::localFilesFrom(drag->mimeData()).isEmpty()) {
                    drag->ignore();
                } else {
                    drag->acceptProposedAction();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QStringList paths = dragdata::localFilesFrom(drop->mimeData());
                if (paths.isEmpty()) return true;
                // The drop is accepted even when the first path is a file, in which case `open` is
                // not called.
                drop->acceptProposedAction();
                // Only the first dropped name counts, and only when it is a folder.
                if (QFileInfo(paths.first()).isDir()) open(paths.first());
                return true;
            }
            default:
                return false;
        }
    });
}

void filterTypedCharacters(QLineEdit* box, std::function<bool(char32_t)> accept) {
    hookEvents(box, [accept = std::move(accept)](QEvent* event) {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Focus moves and the Delete key do not type a character.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete) return false;
        const QString text = key->text();
        // Keys with no text, such as arrows and bare modifiers, pass.
        if (text.isEmpty()) return false;
        // Control-key shortcuts (paste, undo, select all) type control characters: refused too.
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return true;
        // Whole code points: a letter beyond the first plane comes as two halves.
        for (char32_t c : text.toUcs4())
            if (!accept(c)) return true;
        return false;
    });
}

void selectAllOnFocus(QLineEdit* box) {
    // The guard lets the deferred call skip a box that was deleted meanwhile.
    QPointer<QLineEdit> guarded(box);
    hookEvents(box, [guarded](QEvent* event) {
        // After the click that gave the focus has placed the cursor.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, guarded, [guarded] {
                if (guarded) guarded->selectAll();
            });
        return false;
    });
}
