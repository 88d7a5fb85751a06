"use strict";

// The sender of the running program, registered with
// `tallybook --register-browser-host`.
const HOST = "tallybook_mail";

// The button's two entries; the program tells them apart by the parameter.
const ENTRIES = [
  { id: "TallybookMailItem", title: "Save With Tallybook" },
  { id: "TallybookSaveAthc", title: "Save Attachements" },
];

let port = null;
// Each frame gets one reply, in order.
const waiting = [];

function connect() {
  port = browser.runtime.connectNative(HOST);
  port.onMessage.addListener((reply) => {
    const done = waiting.shift();
    if (done) {
      done.resolve(reply);
    }
  });
  port.onDisconnect.addListener((p) => {
    const why = (p.error && p.error.message) || "the host stopped";
    port = null;
    while (waiting.length) {
      waiting.shift().reject(new Error(why));
    }
  });
  port.postMessage({ type: "started" });
  waiting.push({ resolve() {}, reject() {} });
}

function send(message) {
  return new Promise((resolve, reject) => {
    try {
      if (!port) {
        connect();
      }
      waiting.push({ resolve, reject });
      port.postMessage(message);
    } catch (e) {
      reject(e);
    }
  });
}

// An error stays on the button of that tab until the next click.
function tell(tabId, error) {
  browser.messageDisplayAction.setBadgeBackgroundColor({ tabId, color: "#c00000" });
  browser.messageDisplayAction.setBadgeText({ tabId, text: error ? "!" : "" });
  browser.messageDisplayAction.setTitle({
    tabId,
    title: error ? "Tallybook: " + error : "Tallybook",
  });
}

function headers(tabId, message) {
  return {
    tab: tabId,
    subject: message.subject || "",
    messageId: message.headerMessageId || "",
  };
}

async function displayed(tabId) {
  if (browser.messageDisplay.getDisplayedMessages) {
    const shown = await browser.messageDisplay.getDisplayedMessages(tabId);
    const list = Array.isArray(shown) ? shown : (shown && shown.messages) || [];
    return list.length === 1 ? list[0] : null;
  }
  return browser.messageDisplay.getDisplayedMessage(tabId);
}

async function report(tabId, message) {
  if (!message) {
    return;
  }
  try {
    await send({ type: "displayed", ...headers(tabId, message) });
  } catch (e) {
    // Nothing to tell before a click: the program may start later.
  }
}

async function raw(id) {
  try {
    return await browser.messages.getRaw(id, { data_format: "BinaryString" });
  } catch (e) {
    return browser.messages.getRaw(id);
  }
}

async function clicked(parameter, tab) {
  const message = await displayed(tab.id);
  if (!message) {
    tell(tab.id, "select one message first");
    return;
  }
  try {
    const reply = await send({
      type: "click",
      ...headers(tab.id, message),
      parameter,
      raw: await raw(message.id),
    });
    tell(tab.id, reply && reply.ok ? "" : (reply && reply.error) || "no answer from Tallybook");
  } catch (e) {
    tell(tab.id, "Tallybook's host did not answer: " + e.message +
      " (register it with: tallybook --register-browser-host)");
  }
}

for (const entry of ENTRIES) {
  browser.menus.create({
    id: entry.id,
    title: entry.title,
    contexts: ["message_display_action_menu"],
  });
}

browser.menus.onClicked.addListener((info, tab) => {
  if (ENTRIES.some((e) => e.id === info.menuItemId)) {
    clicked(info.menuItemId, tab);
  }
});

browser.messageDisplay.onMessageDisplayed.addListener((tab, shown) => {
  const message = shown && shown.messages ? (shown.messages.length === 1 ? shown.messages[0] : null) : shown;
  report(tab.id, message);
});

browser.tabs.onActivated.addListener(async ({ tabId }) => {
  try {
    report(tabId, await displayed(tabId));
  } catch (e) {
    // A tab that shows no message.
  }
});

browser.tabs.onRemoved.addListener((tabId) => {
  send({ type: "closed", tab: tabId }).catch(() => {});
});

connect();
