#pragma once

#include "colorvision.h"
#include "valueedit.h"

#include <QGroupBox>
#include <QImage>
#include <QList>

#include <array>
#include <functional>
#include <optional>

class ColorDocument;
class ColorTable;
class ColorVisionView;
class QImage;
class QLabel;
class QLineEdit;
class QSlider;
class tra;

// The frame "Couleur && Alpha:": for each channel a caption, a text field and
// a slider, beside the preview over the sample picture. It shows the current
// entry's values, follows the document's changes to them and tells through
// valuesEdited what the user changes; it stores nothing itself.
class ColorFrame : public QGroupBox
{
    Q_OBJECT

public:
    // The document must outlive the frame.
    explicit ColorFrame(const ColorDocument &document, QWidget *parent = nullptr);

    // Shows entry n's stored texts in the fields and their rounded, clamped
    // positions on the sliders. An entry whose alpha is not above 0 has none:
    // its alpha controls are disabled and show an opaque 255.
    void showEntry(const ColorTable &table, int entryNumber);
    // No entry to edit: the controls are off and tell screen readers why,
    // until showEntry. The frame starts so.
    void showNoEntry();
    bool showsEntry() const { return m_showsEntry; }

    // A colour the user picked (red + 256 * green + 65536 * blue): the red,
    // green and blue sliders and fields take it as one edit; alpha stays. A
    // component outside 0..255 is skipped and keeps its value. A palette drag
    // goes on while dragging is true. Nothing without an entry.
    void applyColor(qint64 colorNumber, bool dragging = false);

    // Whether a text could be stored in a value list of the current entry: the
    // fields refuse the keystroke or paste that would make a text unstorable.
    using StorableCheck = std::function<bool(ValueList, QStringView)>;
    void setStorableCheck(StorableCheck storable);

    QColor previewColor() const;
    // The opacity the preview is drawn at, 0 to 255.
    int previewOpacity() const;
    // Puts a picture under the preview, scaled to cover it.
    void setSamplePicture(const QImage &picture);
    // A plain colour under the preview in place of the sample picture; std::nullopt gives the sample back.
    void setBackdrop(std::optional<QColor> colour);
    // Draws the preview and what lies under it as seen in that vision; the
    // fields and previewColor() keep the true values.
    void setVision(ColorVision::Vision vision);
    // Follows the window's vision and reference: the preview is drawn as the
    // vision sees it, over the reference's colour when asked, and a label on
    // the frame tells its contrast against the reference. The view must
    // outlive the frame.
    void followVision(const ColorVisionView &view);
    // The sample picture, which takes dropped pictures.
    QLabel *picture1() const { return m_picture1; }
    // Each channel's field, then its slider, from red to alpha: the order Tab follows.
    QList<QWidget *> controlsInTabOrder() const;

signals:
    // continuesLastEdit: the same drag, or typing on in the same field.
    void valuesEdited(const QList<ValueEdit> &edits, bool continuesLastEdit);
    // The preview's colour or opacity changed, typed, set or picked.
    void previewChanged();
    // The controls went on with an entry to edit, or off without one.
    void showsEntryChanged(bool showsEntry);

private:
    void addPreview();
    void addChannelRow(int channel, QLabel &label);
    std::array<QLabel *, valueLists.size()> addLabels();
    void sliderScroll(int channel);
    void showText(int channel, const QString &text);
    void updatePreview(int channel);
    void showValueKind(int channel);
    void emitEdit(const QList<ValueEdit> &edits, int source, bool continuing);
    void showPicture1();
    void setShowsEntry(bool showsEntry);
    void followDocument();
    void followCurrentEntry();
    bool showsValuesOf(int entryNumber) const;

    const ColorDocument &m_document;
    QLabel *m_picture1 = nullptr;
    tra *m_tra = nullptr;
    std::array<QLineEdit *, valueLists.size()> m_texts{};  // Text1..Text4: red, green, blue, alpha
    std::array<QSlider *, valueLists.size()> m_sliders{};  // Slider1..Slider4: red, green, blue, alpha
    int m_lastEditSource = -1;                           // see emitEdit()
    bool m_hasAlpha = true;                              // the current entry's alpha is above 0
    bool m_showsEntry = true;                            // see showNoEntry()
    StorableCheck m_storable;
    QImage m_sample;                         // the sample picture, scaled to Picture1, in its true colours
    std::optional<QColor> m_backdrop;        // see setBackdrop()
    ColorVision::Vision m_vision = ColorVision::Vision::Normal;
};
