#include "colorframe.h"

#include "accessibleviews.h"
#include "colordocument.h"
#include "colortable.h"
#include "colorvalues.h"
#include "colorvisionview.h"
#include "contrastlabel.h"
#include "module1.h"
#include "placement.h"
#include "showncolours.h"
#include "tra.h"
#include "undokeys.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QValidator>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Each channel's controls, from red to alpha: channel n shows valueLists[n].
struct ChannelControls
{
    const char *field;
    const char *slider;
    const char *label;
    const char *caption;  // the label's text and the controls' accessible name
};
constexpr std::array<ChannelControls, valueLists.size()> channels{{
    {"Text1", "Slider1", "Label1", "Rouge"},
    {"Text2", "Slider2", "Label2", "Vert"},
    {"Text3", "Slider3", "Label3", "Bleu"},
    {"Text4", "Slider4", "Label4", "Alpha"},
}};

constexpr int alphaChannel = 3;
constexpr int channelCount = int(channels.size());

// Where each channel's row stands, in twips: the caption's left and top, the
// top of the field and slider, and the slider's height.
struct RowPlace
{
    int labelLeft;
    int labelTop;
    int top;
    int sliderHeight;
};
constexpr RowPlace rowPlaces[channelCount] = {
    {2475, 270, 225, 285}, {2655, 585, 540, 300}, {2655, 900, 855, 285}, {2565, 1260, 1215, 285}};

// Where an edit came from, so that a drag or typing that goes on is one edit.
constexpr int noSource = -1;
int fieldSource(int channel)
{
    return channel;
}
int sliderSource(int channel)
{
    return channelCount + channel;
}
constexpr int paletteSource = 2 * channelCount;

// Refuses a keystroke or paste that would make a value text one that a save
// cannot store.
class StorableValueValidator : public QValidator
{
public:
    StorableValueValidator(std::function<bool(QStringView)> storable, QObject *parent)
        : QValidator(parent)
        , m_storable(std::move(storable))
    {
    }

    State validate(QString &input, int &) const override { return m_storable(input) ? Acceptable : Invalid; }

private:
    std::function<bool(QStringView)> m_storable;
};

// A value field where pasting a colour written "#RRGGBB" or "RRGGBB" sets red,
// green and blue at once instead of inserting the text.
class ValueField : public QLineEdit
{
public:
    ValueField(const QString &text, QWidget *parent, std::function<void(qint64)> colorPasted)
        : QLineEdit(text, parent)
        , m_colorPasted(std::move(colorPasted))
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Paste) && pastedColor())
            return;
        QLineEdit::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        std::unique_ptr<QMenu> menu(createStandardContextMenu());
        if (QAction *paste = pasteAction(*menu)) {
            paste->disconnect(this);
            connect(paste, &QAction::triggered, this, [this] {
                if (!pastedColor())
                    QLineEdit::paste();
            });
        }
        menu->exec(event->globalPos());
    }

private:
    // The menu's paste item, known by its caption: Qt gives it no name.
    static QAction *pasteAction(const QMenu &menu)
    {
        const QString caption = QLineEdit::tr("&Paste");
        for (QAction *action : menu.actions())
            if (action->text().section(u'\t', 0, 0) == caption)
                return action;
        return nullptr;
    }

    bool pastedColor()
    {
        const qint64 color = ColorValues::hexColor(QGuiApplication::clipboard()->text());
        if (color < 0)
            return false;
        m_colorPasted(color);
        return true;
    }

    std::function<void(qint64)> m_colorPasted;
};

int opaqueOrStart(int channel)
{
    return channel == alphaChannel ? 255 : 0;
}

const QString noAlphaWords = QStringLiteral("sans alpha");
const QString noEntryWords = QStringLiteral("Aucune entrée à modifier : choisissez une entrée dans l'arbre.");
const QString noAlphaTip = QStringLiteral("Cette entrée n'a pas d'alpha (0 dans le fichier) : l'aperçu est opaque.");

// A whole number from 0 to 255 in decimal digits, leading zeros allowed.
bool isColorNumber(QStringView text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number <= 255 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// What the preview takes of a channel's text.
int previewValue(int channel, QStringView text)
{
    return channel == alphaChannel ? opacityOf(text) : ColorValues::component(text);
}

// What the field and screen readers say of a value that is no colour number; empty for one that is.
QString notAColorNumberNote(int channel, const QString &text)
{
    if (isColorNumber(text))
        return QString();
    return QStringLiteral("« %1 » n'est pas un nombre de 0 à 255 : gardé tel quel, l'aperçu utilise %2.")
        .arg(text, ColorValues::valueText(previewValue(channel, text)));
}

// Warm background and dark red text: seen at a glance, still readable.
QPalette warningPalette(QPalette palette)
{
    palette.setColor(QPalette::Base, QColor(255, 226, 190));
    palette.setColor(QPalette::Text, QColor(140, 0, 0));
    return palette;
}

}  // namespace

ColorFrame::ColorFrame(const ColorDocument &document, QWidget *parent)
    : QGroupBox(QStringLiteral("Couleur && Alpha:"), parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("Frame2"));
    AccessibleViews::install();
    addPreview();
    const std::array<QLabel *, valueLists.size()> labels = addLabels();
    for (int channel = 0; channel < channelCount; ++channel)
        addChannelRow(channel, *labels[size_t(channel)]);
    // The preview starts black, at the opacity of the alpha field.
    updatePreview(alphaChannel);
    showNoEntry();
    followDocument();
}

void ColorFrame::followDocument()
{
    // The current entry's values, changed by an edit, an undo or a redo, show
    // wherever the change came from; fields that show them already, as the
    // user is typing or dragging, stay as they are, and so does the edit going on.
    connect(&m_document, &ColorDocument::entryValuesChanged, this, [this](int n) {
        if (m_showsEntry && n == m_document.currentEntry() && !showsValuesOf(n))
            showEntry(m_document.table(), n);
    });
    // Edits need an entry to go to: the controls are off while the current one is out of the document.
    for (const auto placed : {&ColorDocument::nodePlaced, &ColorDocument::nodeUnplaced})
        connect(&m_document, placed, this, &ColorFrame::followCurrentEntry);
    connect(&m_document, &ColorDocument::replaced, this, &ColorFrame::followCurrentEntry);
}

// The current entry taken out of the document, put back by an undo, or gone with the file.
void ColorFrame::followCurrentEntry()
{
    if (m_document.hasCurrentEntry() == m_showsEntry)
        return;
    if (m_document.hasCurrentEntry())
        showEntry(m_document.table(), m_document.currentEntry());
    else
        showNoEntry();
}

// Whether the fields hold the entry's texts: an alpha without a value shows 255 while off.
bool ColorFrame::showsValuesOf(int entryNumber) const
{
    const ColorTable &table = m_document.table();
    for (int channel = 0; channel < channelCount; ++channel) {
        const QString stored = table.value(valueLists[size_t(channel)], entryNumber);
        if (channel == alphaChannel && !m_hasAlpha)
            return ColorValues::numericValue(stored) <= 0;
        if (m_texts[size_t(channel)]->text() != stored)
            return false;
    }
    return true;
}

void ColorFrame::addPreview()
{
    m_picture1 = place(new QLabel(this), "Picture1", twips(135, 315, 2250, 1200));
    m_picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSamplePicture(QImage(QStringLiteral(":/pictures/sample.png")));
    m_picture1->setAccessibleName(QStringLiteral("Image d'essai"));
    m_tra = new tra(this);
    m_tra->setAccessibleName(QStringLiteral("Aperçu de la couleur sur l'image d'essai"));
    m_tra->setGeometry(m_picture1->geometry());
    m_tra->raise();
}

// The labels stand left of the value fields; a font wider than the window was
// laid out for moves a label left rather than under its field.
std::array<QLabel *, valueLists.size()> ColorFrame::addLabels()
{
    const int fieldsLeft = px(3015) - 2;
    std::array<QLabel *, valueLists.size()> labels{};
    for (int channel = 0; channel < channelCount; ++channel) {
        const RowPlace &row = rowPlaces[channel];
        QLabel *label = addLabel(this, channels[size_t(channel)].label,
                                 QString::fromLatin1(channels[size_t(channel)].caption), row.labelLeft, row.labelTop);
        label->move(qMin(label->x(), fieldsLeft - label->width()), label->y());
        labels[size_t(channel)] = label;
    }
    return labels;
}

void ColorFrame::addChannelRow(int channel, QLabel &label)
{
    const ChannelControls &info = channels[size_t(channel)];
    const RowPlace &row = rowPlaces[channel];
    auto *text = place(new ValueField(ColorValues::valueText(opaqueOrStart(channel)), this,
                                      [this](qint64 color) { applyColor(color); }),
                       info.field, twips(3015, row.top, 960, 285));
    text->setAlignment(Qt::AlignCenter);
    text->setAccessibleName(QString::fromLatin1(info.caption));
    label.setBuddy(text);
    leaveUndoKeysToWindow(text);
    text->setValidator(new StorableValueValidator(
        [this, list = valueLists[size_t(channel)]](QStringView typed) { return !m_storable || m_storable(list, typed); }, text));
    connect(text, &QLineEdit::textChanged, this, [this, channel] {
        updatePreview(channel);
        showValueKind(channel);
    });
    connect(text, &QLineEdit::textEdited, this, [this, channel](const QString &typed) {
        emitEdit({{valueLists[size_t(channel)], typed}}, fieldSource(channel), true);
    });
    m_texts[size_t(channel)] = text;

    auto *slider = place(new QSlider(Qt::Horizontal, this), info.slider, twips(4050, row.top, 2040, row.sliderHeight));
    slider->setRange(0, 255);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    slider->setAccessibleName(QString::fromLatin1(info.caption));
    slider->setValue(opaqueOrStart(channel));
    // Only the user's moves raise an action; positions the program sets do not.
    connect(slider, &QAbstractSlider::actionTriggered, this, [this, channel] { sliderScroll(channel); });
    connect(slider, &QAbstractSlider::sliderPressed, this, [this] { m_lastEditSource = noSource; });
    m_sliders[size_t(channel)] = slider;
}

void ColorFrame::showEntry(const ColorTable &table, int entryNumber)
{
    m_lastEditSource = noSource;
    for (int channel = 0; channel < alphaChannel; ++channel) {
        const QStringView stored = table.valueView(valueLists[size_t(channel)], entryNumber);
        m_texts[size_t(channel)]->setEnabled(true);
        m_sliders[size_t(channel)]->setEnabled(true);
        m_sliders[size_t(channel)]->setToolTip(QString());
        m_sliders[size_t(channel)]->setAccessibleDescription(QString());
        m_sliders[size_t(channel)]->setValue(ColorValues::component(stored));
        showText(channel, stored.toString());
        showValueKind(channel);
    }
    const QString alpha = table.value(ValueList::Alpha, entryNumber);
    m_hasAlpha = ColorValues::numericValue(alpha) > 0;
    m_texts[alphaChannel]->setEnabled(m_hasAlpha);
    m_sliders[alphaChannel]->setEnabled(m_hasAlpha);
    m_sliders[alphaChannel]->setToolTip(QString());
    m_sliders[alphaChannel]->setAccessibleDescription(m_hasAlpha ? QString() : noAlphaWords);
    m_sliders[alphaChannel]->setValue(m_hasAlpha ? ColorValues::component(alpha) : 255);
    showText(alphaChannel, m_hasAlpha ? alpha : ColorValues::valueText(255));
    showValueKind(alphaChannel);
    setShowsEntry(true);
}

void ColorFrame::showNoEntry()
{
    for (int channel = 0; channel < channelCount; ++channel) {
        for (QWidget *control : {static_cast<QWidget *>(m_texts[size_t(channel)]),
                                 static_cast<QWidget *>(m_sliders[size_t(channel)])}) {
            control->setEnabled(false);
            control->setToolTip(noEntryWords);
            control->setAccessibleDescription(noEntryWords);
        }
    }
    setShowsEntry(false);
}

void ColorFrame::setShowsEntry(bool showsEntry)
{
    if (showsEntry == m_showsEntry)
        return;
    m_showsEntry = showsEntry;
    emit showsEntryChanged(showsEntry);
}

void ColorFrame::applyColor(qint64 colorNumber, bool dragging)
{
    if (!m_showsEntry)
        return;
    int components[3] = {};
    ColorValues::SplitColor(colorNumber, components[0], components[1], components[2]);
    QList<ValueEdit> edits;
    for (int channel = 0; channel < alphaChannel; ++channel) {
        const int component = components[channel];
        if (component < 0 || component > 255)
            continue;
        m_sliders[size_t(channel)]->setValue(component);
        showText(channel, ColorValues::valueText(component));
        edits.append({valueLists[size_t(channel)], m_texts[size_t(channel)]->text()});
    }
    emitEdit(edits, paletteSource, dragging);
}

void ColorFrame::setStorableCheck(StorableCheck storable)
{
    m_storable = std::move(storable);
}

QColor ColorFrame::previewColor() const
{
    return m_tra->backgroundColor();
}

QList<QWidget *> ColorFrame::controlsInTabOrder() const
{
    QList<QWidget *> order;
    for (int channel = 0; channel < channelCount; ++channel)
        order << m_texts[size_t(channel)] << m_sliders[size_t(channel)];
    return order;
}

int ColorFrame::previewOpacity() const
{
    return m_tra->opacity();
}

void ColorFrame::setSamplePicture(const QImage &picture)
{
    const QSize size = m_picture1->size();
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QRect shown(QPoint(), size);
    shown.moveCenter(scaled.rect().center());
    m_sample = scaled.copy(shown);
    showPicture1();
}

void ColorFrame::setBackdrop(std::optional<QColor> colour)
{
    m_backdrop = colour;
    showPicture1();
}

void ColorFrame::setVision(ColorVision::Vision vision)
{
    m_vision = vision;
    m_tra->setVision(vision);
    showPicture1();
}

void ColorFrame::showPicture1()
{
    QImage under = m_sample;
    if (m_backdrop) {
        under = QImage(m_picture1->size(), QImage::Format_RGB32);
        under.fill(*m_backdrop);
    }
    m_picture1->setPixmap(QPixmap::fromImage(seenIn(m_vision, under)));
}

void ColorFrame::sliderScroll(int channel)
{
    const QString text = ColorValues::valueText(m_sliders[size_t(channel)]->sliderPosition());
    showText(channel, text);
    emitEdit({{valueLists[size_t(channel)], text}}, sliderSource(channel),
             m_sliders[size_t(channel)]->isSliderDown());
}

void ColorFrame::emitEdit(const QList<ValueEdit> &edits, int source, bool continuing)
{
    const bool continues = continuing && source == m_lastEditSource;
    m_lastEditSource = source;
    emit valuesEdited(edits, continues);
}

void ColorFrame::showText(int channel, const QString &text)
{
    m_texts[size_t(channel)]->setText(text);
}

// A value that is no colour number is kept as typed: the field shows it in a
// warning style and says, to the pointer and to screen readers, what the
// preview takes instead. A disabled alpha, or one typed as 0, says it means none.
void ColorFrame::showValueKind(int channel)
{
    QLineEdit *field = m_texts[size_t(channel)];
    const QString text = field->text();
    const bool noAlpha = channel == alphaChannel && (!m_hasAlpha || (isColorNumber(text) && text.toInt() == 0));
    const QString note = noAlpha ? QString() : notAColorNumberNote(channel, text);
    field->setPalette(note.isEmpty() ? QPalette() : warningPalette(palette()));
    field->setToolTip(noAlpha ? noAlphaTip : note);
    field->setAccessibleDescription(noAlpha ? noAlphaWords : note);
}

// Every change of a field, typed or set, shows in the preview.
void ColorFrame::updatePreview(int channel)
{
    if (channel == alphaChannel)
        Module1::SetTranslucency(m_tra, opacityOf(m_texts[alphaChannel]->text()));
    else
        Module1::UpdateColor(*m_tra, m_texts[0]->text(), m_texts[1]->text(), m_texts[2]->text());
    emit previewChanged();
}

void ColorFrame::followVision(const ColorVisionView &view)
{
    auto *contrast = new ContrastLabel(this);
    connect(&view, &ColorVisionView::visionChanged, this, &ColorFrame::setVision);
    const auto showContrast = [this, contrast, &view] {
        if (!view.hasReference())
            return contrast->showNothing();
        contrast->showContrast(previewColor(), previewOpacity(), view.referenceColor());
    };
    const auto showBackdrop = [this, &view] {
        setBackdrop(view.previewOverReference() ? std::optional(view.referenceColor()) : std::nullopt);
    };
    connect(this, &ColorFrame::previewChanged, contrast, showContrast);
    connect(&view, &ColorVisionView::referenceChanged, contrast, showContrast);
    connect(&view, &ColorVisionView::referenceChanged, this, showBackdrop);
    connect(&view, &ColorVisionView::previewOverReferenceChanged, this, showBackdrop);
}
