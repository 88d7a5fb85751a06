// The mail extension's script in a stand-in of the mail program's extension
// API: what it writes to its host for displayed messages and for the two
// entries of its button, and what the button shows of a refusal.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const script = fs.readFileSync(path.join(process.argv[2], "background.js"), "utf8");
const tick = () => new Promise((resolve) => setImmediate(resolve));

// One mail program with the extension loaded; the host answers each frame
// with answer(frame), or disconnects when it returns null.
function mailProgramWith(answer) {
  const seen = { frames: [], hosts: [], menus: [], badge: {}, title: {} };
  const listeners = {};
  const on = (name) => ({ addListener: (f) => { listeners[name] = f; } });
  const shown = { 3: { id: 30, subject: "Site photos", headerMessageId: "three.1@example.org" } };
  const browser = {
    runtime: {
      connectNative(host) {
        seen.hosts.push(host);
        const port = { onMessage: on("message"), onDisconnect: on("disconnect") };
        port.postMessage = (frame) => {
          seen.frames.push(JSON.parse(JSON.stringify(frame)));
          const reply = answer(frame);
          setImmediate(() => reply === null
            ? listeners.disconnect({ error: { message: "host gone" } })
            : listeners.message(reply));
        };
        return port;
      },
    },
    menus: { create: (entry) => seen.menus.push(entry), onClicked: on("menu") },
    messageDisplay: {
      onMessageDisplayed: on("displayed"),
      getDisplayedMessage: async (tabId) => shown[tabId] || null,
    },
    messages: { getRaw: async (id) => (id === 30 ? "Subject: Site photos\r\n\r\n\xe9\xff" : "") },
    messageDisplayAction: {
      setBadgeBackgroundColor: () => {},
      setBadgeText: ({ tabId, text }) => { seen.badge[tabId] = text; },
      setTitle: ({ tabId, title }) => { seen.title[tabId] = title; },
    },
    tabs: { onActivated: on("activated"), onRemoved: on("removed") },
  };
  vm.runInNewContext(script, { browser, setImmediate });
  seen.listeners = listeners;
  return seen;
}

async function main() {
  const ok = () => ({ ok: true });
  let m = mailProgramWith(ok);
  assert.deepStrictEqual(m.hosts, ["tallybook_mail"]);
  assert.deepStrictEqual(m.menus.map((e) => [e.id, e.title, e.contexts.join()]), [
    ["TallybookMailItem", "Save With Tallybook", "message_display_action_menu"],
    ["TallybookSaveAthc", "Save Attachements", "message_display_action_menu"],
  ]);
  m.listeners.displayed({ id: 3 }, { id: 30, subject: "Site photos",
    headerMessageId: "three.1@example.org" });
  m.listeners.removed(4);
  for (const parameter of ["TallybookSaveAthc", "TallybookMailItem"]) {
    m.listeners.menu({ menuItemId: parameter }, { id: 3 });
    for (let i = 0; i < 5; ++i) await tick();
  }
  const headers = { tab: 3, subject: "Site photos", messageId: "three.1@example.org" };
  assert.deepStrictEqual(m.frames, [
    { type: "started" },
    { type: "displayed", ...headers },
    { type: "closed", tab: 4 },
    { type: "click", ...headers, parameter: "TallybookSaveAthc",
      raw: "Subject: Site photos\r\n\r\n\xe9\xff" },
    { type: "click", ...headers, parameter: "TallybookMailItem",
      raw: "Subject: Site photos\r\n\r\n\xe9\xff" },
  ]);
  assert.strictEqual(m.badge[3], "");

  // A refusal shows on that tab's button; a host that went is started again.
  m = mailProgramWith((f) => (f.type === "click" ? { ok: false, error: "too long" } : { ok: true }));
  m.listeners.menu({ menuItemId: "TallybookSaveAthc" }, { id: 3 });
  for (let i = 0; i < 5; ++i) await tick();
  assert.strictEqual(m.badge[3], "!");
  assert.strictEqual(m.title[3], "Tallybook: too long");
  m = mailProgramWith((f) => (f.type === "click" ? null : { ok: true }));
  m.listeners.menu({ menuItemId: "TallybookMailItem" }, { id: 3 });
  for (let i = 0; i < 5; ++i) await tick();
  assert.strictEqual(m.badge[3], "!");
  assert.match(m.title[3], /host gone/);
  m.listeners.menu({ menuItemId: "TallybookMailItem" }, { id: 3 });
  for (let i = 0; i < 5; ++i) await tick();
  assert.strictEqual(m.hosts.length, 2);
  // No message shown: nothing goes to the host.
  m = mailProgramWith(ok);
  m.listeners.menu({ menuItemId: "TallybookSaveAthc" }, { id: 9 });
  for (let i = 0; i < 5; ++i) await tick();
  assert.deepStrictEqual(m.frames, [{ type: "started" }]);
  assert.strictEqual(m.title[9], "Tallybook: select one message first");
  console.log("1 passed, 0 failed");
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
