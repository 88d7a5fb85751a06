#pragma once

#include "clsListItem.h"
#include "platform/core/Variant.h"

#include <QColor>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;

// A drop-down combo whose entries carry keys. The host reads and sets the
// selection by key (Id) or by text (ListValue) and hears of every change of
// the selected key, from the user or from code. While disabled it shows the
// selected text in a bordered label.
class ComboCtl : public QWidget {
    Q_OBJECT
public:
    explicit ComboCtl(QWidget* parent = nullptr);
    ~ComboCtl() override;

    Variant Id() const;
    void setId(const Variant& value);
    Variant ListValue() const;
    void setListValue(const Variant& value);
    QColor BackColor() const;
    void setBackColor(const QColor& color);
    QColor ForeColor() const;
    void setForeColor(const QColor& color);
    // 3 right to left, 1 left to right.
    int32_t TextAlign() const;
    void setTextAlign(int32_t align);
    bool Enabled() const;
    void setEnabled(bool enabled);
    QString DataField() const { return m_dataField; }
    void setDataField(const QString& name) { m_dataField = name; }
    // "True" or "False".
    QString Locked() const;
    void setLocked(const QString& value);
    QString Text() const;
    void setText(const QString& text);
    int16_t FontSize() const;
    void setFontSize(int16_t size);
    int16_t FontWeight() const;
    void setFontWeight(int16_t weight);
    int16_t FontCharset() const { return m_fontCharset; }
    void setFontCharset(int16_t charset) { m_fontCharset = charset; }
    // Held for the host, as a container holds it.
    Variant Tag() const { return m_tag; }
    void setTag(const Variant& tag) { m_tag = tag; }

    void Clear();
    // A key (a 16- or 32-bit integer or a text) with the text to show.
    void AddItem(const Variant& ItemX, const QString& itemText);
    // An item record: it is numbered and shown with its own text.
    void AddItem(const std::shared_ptr<clsListItem>& ItemX);
    Variant GetListValueByID(const Variant& key) const;
    // Fills the list from a query, "New" (key -1) first when asked; errors
    // are shown in a box and keep what was added before them.
    void LoadList(const QString& sql, const QString& idfld, const QString& valfld, bool WithNew);

    // The entries, for hosts and tests.
    int ListCount() const;
    int ListIndex() const;
    const std::vector<std::shared_ptr<clsListItem>>& Items() const { return m_items; }
    QComboBox* Ocb() const { return m_ocb; }
    // The name a screen reader says for the control, its box and its edit.
    void SetReaderName(const QString& name);
    QLabel* CoverLabel() const { return m_cover; }

signals:
    void IdChanged();
    void SelectionChecked();
    void ListScrolled();
    void ListDroppedDown();
    void NewItemClicked();
    void NotIlList(QString* newText);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appendEntry(const std::shared_ptr<clsListItem>& item);
    // Selects an entry from code; a new entry runs the click path.
    void selectFromCode(int index);
    void clickPath();
    void lostFocus();
    void userTyped(const QString& text);
    QString selectedText() const;

    QComboBox* m_ocb;
    QLabel* m_cover;
    std::vector<std::shared_ptr<clsListItem>> m_items;
    Variant m_oldId;
    Variant m_tag;
    QString m_dataField;
    int16_t m_fontCharset = 0;
    bool m_locked = false;
};
