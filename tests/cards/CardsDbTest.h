#pragma once

#include "EngineDatabase.h"
#include "TallybookTest.h"

#include <QString>
#include <QStringList>

class ComboCtl;

// The texts of a list editor's entries, in order.
QStringList comboTexts(const ComboCtl& combo);

// A fresh, upgraded main database on each engine (the server one needs the
// test server), which the program reaches through its connection settings;
// an empty list cache.
class CardsDbTest : public TallybookTest, public ::testing::WithParamInterface<DbEngine> {
protected:
    void SetUp() override;
    void TearDown() override;
    bool isServer() const { return GetParam() == DbEngine::Server; }
    // The dialect the program writes for this engine.
    int32_t dialect() const;

    void exec(const QString& sql, const ado::Params& params = {}) { m_db.exec(sql, params); }
    QStringList rows(const QString& sql, const ado::Params& params = {}) {
        return m_db.rows(sql, params);
    }
    QStringList columns(const QString& table) const { return m_db.columns(table); }
    // A list table t_colors (id, name) with these rows, "id=name" each.
    void makeColors(const QStringList& rows);

private:
    EngineDatabase m_db;
};
