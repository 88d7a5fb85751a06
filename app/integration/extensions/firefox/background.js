"use strict";

// The sender of the running program, registered with
// `tallybook --register-browser-host`.
const HOST = "tallybook_send";

// A local file goes as its path, any other address as it is.
function pathOf(address) {
  const url = new URL(address);
  if (url.protocol !== "file:") {
    return address;
  }
  return decodeURIComponent(url.pathname);
}

// An error stays on the button of that tab until the next click.
function tell(tab, error) {
  browser.browserAction.setBadgeBackgroundColor({ tabId: tab.id, color: "#c00000" });
  browser.browserAction.setBadgeText({ tabId: tab.id, text: error ? "!" : "" });
  browser.browserAction.setTitle({
    tabId: tab.id,
    title: error ? "Tallybook: " + error : "Tallybook",
  });
}

browser.browserAction.onClicked.addListener(async (tab) => {
  let path;
  try {
    path = pathOf(tab.url);
  } catch (e) {
    tell(tab, "this address cannot be handed over (" + e.message + ")");
    return;
  }
  try {
    const reply = await browser.runtime.sendNativeMessage(HOST, { path });
    tell(tab, reply && reply.ok ? "" : (reply && reply.error) || "no answer from Tallybook");
  } catch (e) {
    tell(tab, "Tallybook's host did not answer: " + e.message +
      " (register it with: tallybook --register-browser-host)");
  }
});
