/*
 * Gives screen readers different accessible views for three kinds of editor objects: sliders,
 * labels flagged as links, and menu actions flagged to tell their tooltip. A single factory,
 * editorView, picks the view from the class name Qt passes and from the dynamic properties that
 * markAsLink and tellToolTip set. Both of those call install first, so the factory is in place
 * before any view of the object is made. The views read everything live from their widget or
 * action and keep no state of their own, apart from the guarded action pointer.
 */
#include "accessibleviews.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSlider>

namespace {

// A slider whose value, set by an assistive tool, moves it as a user would:
// Qt's own view sets the value as the program does, which the editor does not
// take as an edit.
class UserSliderView : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit UserSliderView(QSlider *slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    // Only the value interface is answered by this object itself; every other interface type goes
    // to the widget view's own answer.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    // The Value text is the same integer that currentValue gives, so spoken text and numeric value
    // agree.
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? QString::number(slider()->value()) : QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return slider()->value(); }
    // With tracking on, a new slider position is a user's move: its action is triggered.
    void setCurrentValue(const QVariant &value) override
    {
        // A disabled slider ignores the request. toInt gives 0 for a value that holds no number,
        // and the slider bounds the position to its minimum and maximum.
        if (slider()->isEnabled())
            slider()->setSliderPosition(value.toInt());
    }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

private:
    // The cast holds because editorView creates this view only for objects whose class name Qt
    // reports as QSlider.
    QSlider *slider() const { return static_cast<QSlider *>(widget()); }
};

// Dynamic property that editorView checks; markAsLink sets it to true.
const char linkProperty[] = "kelvraLink";

// A label made a link: pressed as Return pressed on it.
class LinkView : public QAccessibleWidget
{
public:
    explicit LinkView(QLabel *label) : QAccessibleWidget(label, QAccessible::Link) {}

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        // The linked flag makes readers announce the label as a link on top of its ordinary widget
        // state.
        st.linked = true;
        return st;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &action) override
    {
        if (action == setFocusAction()) {
            widget()->setFocus(Qt::OtherFocusReason);
        } else if (action == pressAction()) {
            // sendEvent delivers the key synchronously, so the label and any event filter on it
            // have handled Return before doAction returns.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &press);
        }
    }
};

// Dynamic property that editorView checks on a QAction; tellToolTip sets it to true.
const char tipProperty[] = "kelvraTipIsDescription";

// A menu item as Qt's own, that also tells its tooltip as its description:
// Qt's items tell only their name and shortcut, so a screen reader would not
// hear why an item is disabled.
class TippedMenuItemView : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit TippedMenuItemView(QAction *action) : m_action(action) {}

    // m_action is a QPointer, so a deleted action reads as null here, and an action in no menu is
    // invalid too.
    bool isValid() const override { return m_action && menu(); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override { return menu() ? menu()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
    // The item is a leaf: it reports no children and no focused child.
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    void setText(QAccessible::Text, const QString &) override {}
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // Removes each single ampersand that marks a mnemonic, while the lookahead keeps the
            // first of a doubled one. For example, "Save && &Quit" becomes "Save & Quit".
            return QString(m_action->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
        case QAccessible::Description:
            return m_action->toolTip();
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    QRect rect() const override
    {
        if (!menu())
            return {};
        // actionGeometry is in the menu's own coordinates; the top-left corner is mapped to screen
        // coordinates, and the size is kept.
        const QRect inMenu = menu()->actionGeometry(m_action);
        return {menu()->mapToGlobal(inMenu.topLeft()), inMenu.size()};
    }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!menu())
            return st;
        st.invisible = !menu()->isVisible() || !m_action->isVisible();
        st.disabled = !m_action->isEnabled();
        // Focus follows the menu's highlighted action, so moving through the menu with the keys
        // moves the reported focus.
        st.focused = menu()->activeAction() == m_action;
        st.focusable = true;
        return st;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &action) override
    {
        if (action != pressAction() || !isValid() || !m_action->isEnabled())
            return;
        // The menu closes before the action's slots run, as it would after a mouse click.
        menu()->hide();
        m_action->trigger();
    }

private:
    // The first QMenu among the objects the action was added to; an action shown in several menus
    // is reported in that first menu only.
    QMenu *menu() const
    {
        if (!m_action)
            return nullptr;
        for (QObject *shownIn : m_action->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(shownIn))
                return menu;
        }
        return nullptr;
    }

    QPointer<QAction> m_action;
};

// Qt asks the factory once per class along the object's class chain, so a subclass also reaches
// these tests under its base class name. Returning nullptr leaves the object to Qt's standard
// views.
QAccessibleInterface *editorView(const QString &className, QObject *object)
{
    if (className == QLatin1String("QAction") && object->property(tipProperty).toBool())
        return new TippedMenuItemView(static_cast<QAction *>(object));
    if (className == QLatin1String("QLabel") && object->property(linkProperty).toBool())
        return new LinkView(static_cast<QLabel *>(object));
    if (className == QLatin1String("QSlider"))
        return new UserSliderView(static_cast<QSlider *>(object));
    return nullptr;
}

}  // namespace

namespace AccessibleViews {

void install()
{
    // A function-local static is initialised once, even when several threads call install, so the
    // factory is registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(editorView);
        return true;
    }();
    Q_UNUSED(installed);
}

void markAsLink(QLabel *label)
{
    install();
    label->setProperty(linkProperty, true);
}

void tellToolTip(QAction *action)
{
    install();
    action->setProperty(tipProperty, true);
    // QAction::changed fires for text, tooltip, enabled state and more. Each one tells readers
    // that the description changed, so they ask again. Because the connection's context is the
    // action, the connection ends when the action is destroyed.
    QObject::connect(action, &QAction::changed, action, [action] {
        QAccessibleEvent changed(action, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    });
}

}  // namespace AccessibleViews
