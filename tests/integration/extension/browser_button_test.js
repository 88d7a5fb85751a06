// The browser button's script in a stand-in of the browser's extension API:
// what a click sends to the host, and what the button shows of the reply.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const script = fs.readFileSync(path.join(process.argv[2], "background.js"), "utf8");

// One browser with the extension loaded; the host answers with `reply`
// (a value, or an Error the call throws).
function browserWith(reply) {
  const seen = { sent: [], badge: {}, title: {} };
  let onClick = null;
  const browser = {
    browserAction: {
      onClicked: { addListener: (f) => { onClick = f; } },
      setBadgeBackgroundColor: () => {},
      setBadgeText: ({ tabId, text }) => { seen.badge[tabId] = text; },
      setTitle: ({ tabId, title }) => { seen.title[tabId] = title; },
    },
    runtime: {
      sendNativeMessage: async (host, message) => {
        seen.sent.push([host, message]);
        if (reply instanceof Error) throw reply;
        return reply;
      },
    },
  };
  vm.runInNewContext(script, { browser, URL });
  seen.click = (url, id = 1) => onClick({ id, url });
  return seen;
}

async function main() {
  const cases = [
    ["https://example.org/a?b=1#top", "https://example.org/a?b=1#top"],
    ["file:///home/dana/Jahresbericht%20M%C3%A4rz/%C3%BCber%20blick.pdf",
      "/home/dana/Jahresbericht März/über blick.pdf"],
    ["file:///tmp/O'Neil%20%26%20Sons.pdf", "/tmp/O'Neil & Sons.pdf"],
  ];
  for (const [address, sent] of cases) {
    const b = browserWith({ ok: true, result: 0 });
    await b.click(address);
    // Objects of the script's own realm: compared by their JSON.
    assert.strictEqual(JSON.stringify(b.sent), JSON.stringify([["tallybook_send", { path: sent }]]),
      address);
    assert.strictEqual(b.badge[1], "", address);
    assert.strictEqual(b.title[1], "Tallybook", address);
  }

  // A refusal, and a host that cannot be started, show on that tab's button.
  let b = browserWith({ ok: false, error: "Tallybook is not running" });
  await b.click("https://example.org/", 7);
  assert.strictEqual(b.badge[7], "!");
  assert.strictEqual(b.title[7], "Tallybook: Tallybook is not running");
  b = browserWith(new Error("No such native application tallybook_send"));
  await b.click("https://example.org/", 8);
  assert.strictEqual(b.badge[8], "!");
  assert.match(b.title[8], /No such native application/);
  assert.match(b.title[8], /--register-browser-host/);

  // A file address that cannot be decoded is not sent.
  b = browserWith({ ok: true });
  await b.click("file:///tmp/%E0%A4%A.pdf", 9);
  assert.strictEqual(b.sent.length, 0);
  assert.strictEqual(b.badge[9], "!");
  console.log("browser button: all cases passed");
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
