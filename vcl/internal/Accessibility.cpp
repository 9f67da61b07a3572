// SPDX-License-Identifier: MIT
#include "vcl/internal/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace vcl {
namespace {

// The controls' labels, by control; an entry goes with its control.
QHash<const QObject*, QPointer<QWidget>>& Labels() {
    static QHash<const QObject*, QPointer<QWidget>> labels;
    return labels;
}

QSet<const QObject*>& Windows() {
    static QSet<const QObject*> windows;
    return windows;
}

QSet<const QObject*>& Controls() {
    static QSet<const QObject*> controls;
    return controls;
}

// Keeps `widget` in `set` for as long as it exists.
void Keep(QSet<const QObject*>& set, QWidget* widget) {
    set.insert(widget);
    QObject::connect(widget, &QObject::destroyed, [&set, widget] { set.remove(widget); });
}

// Qt gives a label's name and labelled-by relation to one control only (its buddy), and no
// item view says whether it takes several selections. This stands in front of the
// interface Qt made for a control, which does everything else. Every control has one, made
// when the control is first asked about, whenever its label is given.
class LabelledControl : public QAccessibleInterface {
  public:
    explicit LabelledControl(QAccessibleInterface* standard)
        : standard_(standard), standardId_(QAccessible::uniqueId(standard)) {}
    // Qt's interface was left in its cache under an id of its own; it goes with this one.
    ~LabelledControl() override { QAccessible::deleteAccessibleInterface(standardId_); }

    bool isValid() const override { return standard_->isValid(); }
    QObject* object() const override { return standard_->object(); }
    QWindow* window() const override { return standard_->window(); }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto relations = standard_->relations(match);
        if ((match & QAccessible::Label) != 0) {
            if (QWidget* label = Label()) {
                relations.append(
                    {QAccessible::queryAccessibleInterface(label), QAccessible::Label});
            }
        }
        return relations;
    }

    QAccessibleInterface* focusChild() const override { return standard_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return standard_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return standard_->parent(); }
    QAccessibleInterface* child(int index) const override { return standard_->child(index); }
    int childCount() const override { return standard_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return standard_->indexOfChild(child);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            if (const auto* label = qobject_cast<const QLabel*>(Label())) {
                return label->text();
            }
        }
        return standard_->text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override { standard_->setText(t, text); }
    QRect rect() const override { return standard_->rect(); }
    QAccessible::Role role() const override { return standard_->role(); }

    QAccessible::State state() const override {
        QAccessible::State state = standard_->state();
        if (const auto* view = qobject_cast<const QAbstractItemView*>(object())) {
            const QAbstractItemView::SelectionMode mode = view->selectionMode();
            state.multiSelectable = mode == QAbstractItemView::MultiSelection ||
                                    mode == QAbstractItemView::ExtendedSelection;
            state.extSelectable = mode == QAbstractItemView::ExtendedSelection;
        }
        return state;
    }

    QColor foregroundColor() const override { return standard_->foregroundColor(); }
    QColor backgroundColor() const override { return standard_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return standard_->interface_cast(type);
    }

  private:
    QWidget* Label() const { return Labels().value(object()); }

    QAccessibleInterface* standard_;
    QAccessible::Id standardId_;
};

bool makingStandard = false;

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (makingStandard || widget == nullptr) {
        return nullptr;
    }
    if (Windows().contains(widget)) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    if (!Controls().contains(widget)) {
        return nullptr;
    }
    // Qt's own interface for the control, made by the factories after this one.
    makingStandard = true;
    QAccessibleInterface* standard = QAccessible::queryAccessibleInterface(widget);
    makingStandard = false;
    return standard != nullptr ? new LabelledControl(standard) : nullptr;
}

}  // namespace

void InstallAccessibility() {
    QAccessible::installFactory(&Factory);
}

void MarkAsWindow(QWidget* form) {
    Keep(Windows(), form);
}

void MarkAsControl(QWidget* control) {
    Keep(Controls(), control);
    QObject::connect(control, &QObject::destroyed, [control] { Labels().remove(control); });
}

void SetLabelledBy(QWidget* control, QWidget* label) {
    Labels().insert(control, label);
}

}  // namespace vcl
