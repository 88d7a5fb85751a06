#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class clsDataObject;

// The add and update dialogs of a data object, as the data object opens
// them. The dialog windows register a factory; until then a data object has
// none to open.
class IDataObjectDialog {
public:
    virtual ~IDataObjectDialog() = default;
    // The dialog's window, which owns the dialog and goes when it closes.
    virtual QObject* asObject() = 0;
    virtual void setDataObject(const std::shared_ptr<clsDataObject>& dataObject) = 0;
    virtual void InitDataInterface(const QString& tableName, int32_t scenario) = 0;
    // Shows the dialog without waiting for it.
    virtual void Show() = 0;
};

enum class DataObjectDialogKind { Add, Update };

// Makes a new dialog of that kind, or none.
using DataObjectDialogFactory = std::function<IDataObjectDialog*(DataObjectDialogKind)>;

// Installs the factory and returns the one it replaces.
DataObjectDialogFactory SetDataObjectDialogFactory(DataObjectDialogFactory factory);
const DataObjectDialogFactory& dataObjectDialogFactory();
