#pragma once

#include "ISubclassSink.h"

#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QObject;

// Puts an entry on top of one window's chain of procedures and hands the
// messages it lists to a sink, before the procedures beneath, after them, or
// both. The entry can come off in any order: when another handler sits
// above it, Unsubclass leaves it behind as a pass-through that goes with
// the window.
class cSubclassThunk {
public:
    cSubclassThunk();
    ~cSubclassThunk();
    cSubclassThunk(const cSubclassThunk&) = delete;
    cSubclassThunk& operator=(const cSubclassThunk&) = delete;

    // The subclassed window; it keeps naming a destroyed window until
    // Unsubclass.
    int32_t hwnd() const { return m_hWnd; }
    bool AllBeforeMsgs() const { return m_allBefore; }
    void SetAllBeforeMsgs(bool v);
    bool AllAfterMsgs() const { return m_allAfter; }
    void SetAllAfterMsgs(bool v);
    // Names the entry; it is made on first request.
    uintptr_t ThunkAddress();
    const QVariant& Tag() const { return m_tag; }
    void SetTag(const QVariant& v) { m_tag = v; }

    // True only when every message given was new.
    bool AddBeforeMsgs(std::initializer_list<uint32_t> msgs);
    bool RemoveBeforeMsg(uint32_t msg);
    bool HasBeforeMsgs(uint32_t msg) const;
    bool AddAfterMsgs(std::initializer_list<uint32_t> msgs);
    bool RemoveAfterMsg(uint32_t msg);
    bool HasAfterMsgs(uint32_t msg) const;

    // A weak sink is not kept alive by the entry; once gone, it is no
    // longer called. Removal is safe from inside the sink whether keep is
    // set or not.
    bool Subclass(QObject* window, std::shared_ptr<ISubclassSink> sink, bool weak = false,
                  bool keep = false);
    bool Unsubclass();
    // Runs what lies beneath the entry now, once per message; nothing when
    // no window is subclassed.
    std::optional<intptr_t> CallOrigWndProc(uint32_t uMsg, intptr_t wParam, intptr_t lParam);

private:
    class Entry;
    Entry& entry();
    void refresh();
    static bool addTo(std::vector<uint32_t>& list, std::initializer_list<uint32_t> msgs);
    static bool removeFrom(std::vector<uint32_t>& list, uint32_t msg);

    std::vector<uint32_t> m_before;
    std::vector<uint32_t> m_after;
    bool m_allBefore = false;
    bool m_allAfter = false;
    bool m_keep = false;
    int32_t m_hWnd = 0;
    std::shared_ptr<ISubclassSink> m_strongSink;
    std::weak_ptr<ISubclassSink> m_sink;
    std::shared_ptr<Entry> m_entry;
    QVariant m_tag;
};
