// Listens to the PLOMVEX focus host and keeps the blocking rules in line with what it
// sends. Each message is the whole current state; "{}" means nothing is blocked.
import { ruleUpdate } from "./rules.mjs";

const HOST_NAME = "com.plomvex.focus";
// Pause before connecting again after the host ended (not installed, application gone).
const RECONNECT_DELAY_MS = 5000;

// Updates run one after another so that a later message always wins.
let pending = Promise.resolve();

function apply(preferences) {
  pending = pending
    .then(async () => {
      const installed = await chrome.declarativeNetRequest.getDynamicRules();
      await chrome.declarativeNetRequest.updateDynamicRules(
        ruleUpdate(preferences, installed.map((rule) => rule.id)));
    })
    .catch((error) => console.error("PLOMVEX blocker: couldn't update rules", error));
}

function connect() {
  let port;
  try {
    port = chrome.runtime.connectNative(HOST_NAME);
  } catch (error) {
    console.error("PLOMVEX blocker: couldn't reach the focus host", error);
    setTimeout(connect, RECONNECT_DELAY_MS);
    return;
  }
  port.onMessage.addListener((message) => apply(message));
  port.onDisconnect.addListener(() => {
    // Without the host nobody confirms a running session, so nothing stays blocked.
    void chrome.runtime.lastError;
    apply({});
    setTimeout(connect, RECONNECT_DELAY_MS);
  });
}

connect();
