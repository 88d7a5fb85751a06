#pragma once

#include "clsListBuffer.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class ComboCtl;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;

// The skeleton of a panel of label and editor rows: a surface that scrolls
// under a vertical bar, four arrays of controls whose element 0 is a hidden
// template, the geometry of the rows in twips, the list buffer of its list
// editors, and the check of a text editor's content when the user leaves it.
// Panels built on it place the rows and keep their values.
class FieldPanelBase : public QWidget {
    Q_OBJECT
public:
    // Label alignments.
    enum : int32_t { alignLeft = 0, alignRight = 1, alignCenter = 2 };

    ~FieldPanelBase() override;

    // Back colour of the surface, 0x00BBGGRR.
    uint32_t BkgColor() const { return m_bkgColor; }
    void setBkgColor(uint32_t argClr);
    int32_t LabelsLeft() const { return m_labelsLeft; }
    void setLabelsLeft(int32_t argLeft) { m_labelsLeft = argLeft; }
    int32_t LabelsWidth() const { return m_labelsWidth; }
    void setLabelsWidth(int32_t argWidth) { m_labelsWidth = argWidth; }
    int32_t LabelsTextAlign() const { return m_labelsTextAlign; }
    void setLabelsTextAlign(int32_t argAlign) { m_labelsTextAlign = argAlign; }
    int32_t TextBoxTextAlign() const { return m_textBoxTextAlign; }
    void setTextBoxTextAlign(int32_t argAlign) { m_textBoxTextAlign = argAlign; }
    int32_t InputFieldsLeft() const { return m_inputFieldsLeft; }
    void setInputFieldsLeft(int32_t argLeft) { m_inputFieldsLeft = argLeft; }
    int32_t InputFieldsWidth() const { return m_inputFieldsWidth; }
    void setInputFieldsWidth(int32_t argWidth) { m_inputFieldsWidth = argWidth; }
    int32_t RowHeight() const { return m_rowHeight; }
    int32_t RowGap() const { return m_rowGap; }
    int32_t RowPitch() const { return m_rowPitch; }

    void setMinScroll(int16_t value);
    void setMaxScroll(int16_t value);
    // Rows scrolled off the top; a negative value is ignored.
    void setScrollPosition(int32_t pos);
    // Height of the surface in twips.
    void setPictureHeight(int32_t picHeight);
    QString TableName() const { return m_tableName; }
    void setTableName(const QString& tname) { m_tableName = tname; }
    // Where list editors find loaded lists and leave the ones they load.
    void setListBuffer(std::shared_ptr<ListBufferCollection> lbf);
    std::shared_ptr<ListBufferCollection> ListBuffer();

    // Removes every loaded editor and label; the templates stay.
    virtual void UnloadInputFields();

    // A widget that the user may move to without the text editor he leaves
    // being checked (a Cancel button); every widget checks by default.
    static void SetCausesValidation(QWidget* widget, bool causes);
    static bool CausesValidation(const QWidget* widget);

    // The surface, the scroll bar and the elements of the control arrays
    // (element 0 is the template; nothing for an index not loaded).
    QWidget* frameFieldPanel() const { return m_surface; }
    QScrollBar* VScroll1() const { return m_scroll; }
    QLineEdit* txtField(int index) const;
    ComboCtl* lstField(int index) const;
    QPlainTextEdit* txtMultilineField(int index) const;
    QLabel* txtFieldlbl(int index) const;
    // Elements of each array, the template included.
    int txtFieldCount() const { return static_cast<int>(m_textBoxes.size()); }
    int lstFieldCount() const { return static_cast<int>(m_listBoxes.size()); }
    int txtMultilineFieldCount() const { return static_cast<int>(m_multiLines.size()); }
    int txtFieldlblCount() const { return static_cast<int>(m_labels.size()); }

    // The name of the field an editor belongs to.
    static QString DataFieldOf(const QWidget* editor);

protected:
    // A panel of its design size (twips); resizing keeps widthMargin twips
    // for the scroll bar beside the surface.
    FieldPanelBase(QWidget* parent, int designWidth, int designHeight, int widthMargin);

    // Loads an element of an array from its template onto the surface; an
    // index loaded already raises error 360.
    QLineEdit* loadTextBox(int index);
    ComboCtl* loadListBox(int index);
    QPlainTextEdit* loadMultiLine(int index);
    QLabel* loadLabel(int index);
    // Places a control on the surface, in twips; a height below 0 keeps it.
    static void place(QWidget* control, int left, int top, int width, int height = -1);
    // Label alignment by the panel's code, in absolute terms.
    static void alignLabel(QLabel* label, int32_t align);
    // Text editor alignment by the panel's code, in absolute terms.
    static void alignTextBox(QWidget* editor, int32_t align);
    static void setDataField(QWidget* editor, const QString& name);
    // The surface grows this much beyond the panel's height (twips).
    void setSurfaceGrowth(int32_t twips);
    // Sizes the surface and the scroll bar to the panel (after the bar was
    // shown or hidden).
    void layoutSurface();
    // Tab order of the loaded editors, top to bottom and then by position.
    void orderTabs();
    // The first buffered list of that name, or nothing.
    std::shared_ptr<clsList1> bufferedList(const QString& name);
    void bufferList(const std::shared_ptr<clsList1>& list);

    // Content of a text editor (a single-line or a multi-line one) changed.
    virtual void textBoxChanged(QWidget* editor) {}
    // A list editor reported a new selected key.
    virtual void listBoxChanged(ComboCtl* editor) {}
    // Why the content of a text editor may not be left as it is; nothing when
    // it may. Errors are ignored.
    virtual std::optional<QString> whyNotValid(QWidget* editor) { return std::nullopt; }

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename T> using Array = std::map<int, QPointer<T>>;

    template <typename T> T* element(const Array<T>& array, int index) const;
    template <typename T> T* load(Array<T>& array, int index, const char* arrayName);
    template <typename T> void unloadAll(Array<T>& array);
    // Runs an editor's change handler, counted so that an unload inside it
    // leaves that editor until the handler is over.
    template <typename F> void handle(F&& handler);
    void watch(QWidget* editor);
    void editorLeft(QWidget* editor, Qt::FocusReason reason);
    void refuseLeave(QPointer<QWidget> editor, const QString& why);
    void bringIntoView(QWidget* editor);

    QWidget* m_surface;
    QScrollBar* m_scroll;
    Array<QLineEdit> m_textBoxes;
    Array<ComboCtl> m_listBoxes;
    Array<QPlainTextEdit> m_multiLines;
    Array<QLabel> m_labels;
    std::shared_ptr<ListBufferCollection> m_listBuffer;
    QString m_tableName;
    uint32_t m_bkgColor = 0x00C8FAFB;
    int32_t m_labelsLeft = 70;
    int32_t m_labelsWidth = 500;
    int32_t m_labelsTextAlign = alignRight;
    int32_t m_textBoxTextAlign = alignLeft;
    int32_t m_inputFieldsLeft = 650;
    int32_t m_inputFieldsWidth = 500;
    int32_t m_rowHeight = 320;
    int32_t m_rowGap = 25;
    int32_t m_rowPitch = 345;
    int32_t m_surfaceGrowth = 0;
    int m_widthMargin;
    // A refused leave is pending or being shown.
    bool m_refusing = false;
    int m_handling = 0;
};
