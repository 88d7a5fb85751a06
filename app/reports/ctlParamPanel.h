#pragma once

#include "clsSqlParam.h"

#include "app/cards/FieldPanelBase.h"

#include "platform/core/Variant.h"

#include <QColor>
#include <QPixmap>
#include <QString>

#include <memory>
#include <vector>

// The panel on which a report's parameters are entered: a label and an
// editor (a text box or a list box) per parameter, placed at the parameter's
// stored rectangle or in a grid, each parameter's Value kept in step with its
// editor. List boxes load their lists once per panel, through its list
// buffer. It can paint a gradient band across the top of its surface.
class ctlParamPanel : public FieldPanelBase {
    Q_OBJECT
public:
    using ParamCollection = std::vector<std::shared_ptr<clsSqlParam>>;

    explicit ctlParamPanel(QWidget* parent = nullptr);

    // The parameters, in the order added; read makes an empty collection.
    std::shared_ptr<ParamCollection> ParameterCollection();
    void setParameterCollection(std::shared_ptr<ParamCollection> params);
    // The first parameter of that name, or nothing. Errors are shown.
    std::shared_ptr<clsSqlParam> sqlParamObject(const QString& name);
    // That parameter's value; Empty when there is none. Errors are shown.
    Variant sqlParamValue(const QString& name);
    // Sets the value and shows it in the parameter's editor. Errors are shown.
    void setSqlParamValue(const QString& name, const Variant& value);
    // Every parameter back to its default (Null for an empty default), shown.
    void ClearParamValues();
    void ClearParamCollection();
    // Adds a parameter (nothing for none); a name already there, in any
    // letter case, raises error 457.
    void AddParameter(const std::shared_ptr<clsSqlParam>& param);
    // Editors and labels at each parameter's stored rectangle; an error
    // stops the building with a box, the editors built before it stay.
    void LoadParamPanel();
    // Editors and labels in rows at the panel's geometry; errors reach the
    // caller.
    void LoadFieldPanel();
    // Paints 20 bands of two lines each down from the surface's top, from
    // the colour less 4 per band; painted once into a picture the surface
    // shows from then on.
    void DrawWarpSurface(int32_t red, int32_t green, int32_t blue);
    // Logs the parameters' names and values at debug level.
    void PrintOutParams() const;

signals:
    // An editor changed its parameter's Value.
    void AfterChange();

protected:
    void textBoxChanged(QWidget* editor) override;
    void listBoxChanged(ComboCtl* editor) override;
    // A failed check shows its reason as the editor's tip; the user may leave.
    std::optional<QString> whyNotValid(QWidget* editor) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<clsSqlParam> paramNamed(const QString& name) const;
    void FillListBox(clsSqlParam& param, ComboCtl& combo);
    void setUpTextBox(QLineEdit* box, clsSqlParam& param);
    void setUpListBox(ComboCtl* combo, clsSqlParam& param);
    void showValue(clsSqlParam& param, const Variant& value);
    void renderWarp();

    std::shared_ptr<ParamCollection> m_params;
    // The gradient's colours, top band first; none before DrawWarpSurface.
    std::vector<QColor> m_warpBands;
    QPixmap m_warp;
};
