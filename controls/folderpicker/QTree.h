#pragma once

#include "CBrowseForFolder.h"
#include "ControlMember.h"
#include "ShellItem.h"
#include "controls/shellpath/KnownFolders.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class FolderBrowseDialog;
class PropertyBag;
class QLabel;
class QTreeView;

// The shell's folder tree inside a form: Create opens the folder dialog
// through the engine and keeps only its tree, as a borderless child that
// fills the control; Destroy ends it. The selected folder is SelectedItem,
// refilled at every selection change. Create returns once the tree shows:
// the dialog needs no waiting loop of its own here.
class QTree : public QWidget {
    Q_OBJECT
public:
    explicit QTree(QWidget* parent = nullptr);
    // Ends an embedded tree, so a form closed without calling Destroy
    // leaves nothing behind.
    ~QTree() override;

    static const std::vector<ControlMember>& Members();
    static const std::vector<ControlMember>& Events();

    // Tree-style properties. A put of the stored value does nothing (Font
    // is always taken); one that takes effect stores, applies the look at
    // once to an embedded tree and reports PropertyChanged. RootFolder,
    // RootFolderPath, IncludeFiles and DontGoBelowDomain wait for the next
    // Create.
    const QFont& Font() const { return m_font; }
    void SetFont(const QFont& font);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    bool ToolTips() const { return m_toolTips; }
    void setToolTips(bool on);
    bool FullRowSelect() const { return m_fullRowSelect; }
    void setFullRowSelect(bool on);
    bool HideSelection() const { return m_hideSelection; }
    void setHideSelection(bool on);
    bool LinesAtRoot() const { return m_linesAtRoot; }
    void setLinesAtRoot(bool on);
    bool HasLines() const { return m_hasLines; }
    void setHasLines(bool on);
    bool HasButtons() const { return m_hasButtons; }
    void setHasButtons(bool on);
    bool HotTracking() const { return m_hotTracking; }
    void setHotTracking(bool on);
    bool SingleSel() const { return m_singleSel; }
    void setSingleSel(bool on);
    uint32_t ForeColor() const { return m_foreColor; }
    void setForeColor(uint32_t color);
    int RootFolder() const { return m_rootFolder; }
    void setRootFolder(int folder);
    bool DontGoBelowDomain() const { return m_dontGoBelowDomain; }
    void setDontGoBelowDomain(bool on);
    bool IncludeFiles() const { return m_includeFiles; }
    void setIncludeFiles(bool on);
    // Compared and stored without leading and trailing blanks.
    const QString& RootFolderPath() const { return m_rootFolderPath; }
    void setRootFolderPath(const QString& path);

    // The embedded tree; null when none is embedded.
    QTreeView* hWnd() const;
    bool Enabled() const { return m_enabled; }
    // Always taken: the control and an embedded tree follow it.
    void SetEnabled(bool enabled);
    // Null until the control loaded in run mode; an empty item while no
    // tree is embedded; the engine's current item while one is.
    std::shared_ptr<ShellItem> SelectedItem() const { return m_selectedItem; }
    CBrowseForFolder* BrowseObj() const { return m_browseObj.get(); }
    // The embedded dialog; null when none is embedded.
    FolderBrowseDialog* dialog() const { return m_dialog; }

    void About();
    // Throws AppError 91 while the control has no engine.
    QString GetSpecialFolderPath(int folder) const;
    // While a tree is embedded: selects the path's folder, opening the tree
    // down to it, and focuses the tree. Throws AppError 91 without an engine.
    void SetCurrentPath(const QString& sPath);
    // Nothing while a tree is embedded.
    void Destroy();
    // Nothing without an engine or while a tree is embedded.
    void Create();

    // A newly placed control: the defaults, the font the host's.
    void InitProperties();
    // Stores the saved values without their puts; in run mode (userMode)
    // the control then gets its engine, an empty SelectedItem, and drops
    // its own face.
    void ReadProperties(const PropertyBag& bag, bool userMode = true);
    void WriteProperties(PropertyBag& bag) const;

    QLabel* picLogo() const { return m_picLogo; }

    struct Keys;

signals:
    void SelectionChanged();
    void Initialized();
    // A put took effect; the host saves the form's state again.
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CBrowseForFolder& engine() const;
    QFont ambientFont() const;
    void embed();
    void sizeDialog();
    void changed(const char* name);
    // Runs apply on the embedded tree, if any.
    template <class Apply> void applyToTree(Apply apply);

    QFont m_font;
    int m_borderStyle = CBrowseForFolder::QFixedSingle;
    bool m_toolTips = true;
    bool m_fullRowSelect = false;
    bool m_hideSelection = false;
    bool m_linesAtRoot = true;
    bool m_hasLines = true;
    bool m_hasButtons = true;
    bool m_hotTracking = false;
    bool m_singleSel = false;
    uint32_t m_foreColor = 0x80000008;
    int m_rootFolder = shellpath::QDesktop;
    bool m_dontGoBelowDomain = false;
    bool m_includeFiles = false;
    QString m_rootFolderPath;
    bool m_enabled = true;

    QPointer<FolderBrowseDialog> m_dialog;
    QPointer<QTreeView> m_tree;
    std::shared_ptr<ShellItem> m_selectedItem;
    std::unique_ptr<CBrowseForFolder> m_browseObj;
    QLabel* m_picLogo;
};
