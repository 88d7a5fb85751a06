#pragma once

#include "app/data/clsFieldDesign.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

// What the field dialog asks of the list designer that opened it: the
// fields that already hold the key and the name role, taking a new or
// changed design, and the key's column and increment kind.
class IListDesigner {
public:
    virtual ~IListDesigner() = default;
    // The design that holds the key (name) role, or none.
    virtual std::shared_ptr<clsFieldDesign> key_field() = 0;
    virtual std::shared_ptr<clsFieldDesign> name_field() = 0;
    // False after the designer showed why it refused the design.
    virtual bool AddField(const std::shared_ptr<clsFieldDesign>& design) = 0;
    virtual bool UpdateField(const std::shared_ptr<clsFieldDesign>& design) = 0;
    virtual void setPrimaryKeyField(const QString& fieldName) = 0;
    virtual int32_t PkIncrementType() const = 0;
    virtual void setPkIncrementType(int32_t type) = 0;
};

// A field design as an open argument: the queue carries objects only.
class FieldDesignRef : public QObject {
    Q_OBJECT
public:
    FieldDesignRef(std::shared_ptr<clsFieldDesign> design, QObject* owner)
        : QObject(owner), m_design(std::move(design)) {}
    const std::shared_ptr<clsFieldDesign>& design() const { return m_design; }

private:
    std::shared_ptr<clsFieldDesign> m_design;
};
