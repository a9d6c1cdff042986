import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

import { BLOCK_RULE_ID, CATEGORY_DOMAINS, blockedDomains, buildRules, ruleUpdate } from
  "../../../src/blocker/extension/rules.mjs";

const off = { enabled: true, adult: false, youtube: false, tiktok: false, social: false, customDomains: [] };

test("nothing is blocked for {}, a disabled record or a non-object message", () => {
  for (const message of [{}, { ...off, enabled: false, youtube: true, customDomains: ["a.com"] },
    null, "enabled", [], { ...off, enabled: 1, youtube: true }]) {
    assert.deepEqual(buildRules(message), [], JSON.stringify(message));
  }
});

test("each category adds exactly its own domains", () => {
  for (const [category, domains] of Object.entries(CATEGORY_DOMAINS)) {
    assert.deepEqual(blockedDomains({ ...off, [category]: true }), [...domains].sort(), category);
  }
});

test("custom domains join the categories sorted and without duplicates", () => {
  const domains = blockedDomains({ ...off, tiktok: true, customDomains: ["b.example", "tiktok.com", "a.example"] });
  assert.deepEqual(domains, ["a.example", "b.example", "tiktok.com", "tiktokv.com"]);
});

test("custom entries that are not domains are ignored", () => {
  const domains = blockedDomains({ ...off, customDomains: ["ok.example", "bad domain", 7, "x/y.com", "nodot"] });
  assert.deepEqual(domains, ["ok.example"]);
});

test("enabled with nothing chosen installs no rule", () => {
  assert.deepEqual(buildRules(off), []);
});

test("one block rule covers every domain and all request types", () => {
  const [rule, ...rest] = buildRules({ ...off, customDomains: ["news.example"] });
  assert.equal(rest.length, 0);
  assert.equal(rule.id, BLOCK_RULE_ID);
  assert.deepEqual(rule.action, { type: "block" });
  assert.deepEqual(rule.condition.requestDomains, ["news.example"]);
  assert.ok(rule.condition.resourceTypes.includes("main_frame"));
});

test("an update removes every installed rule before adding the new ones", () => {
  assert.deepEqual(ruleUpdate({}, [1, 9]), { removeRuleIds: [1, 9], addRules: [] });
  assert.equal(ruleUpdate({ ...off, youtube: true }, [1]).addRules.length, 1);
});

test("the manifest connects a worker that may use native messaging and rules", () => {
  const manifest = JSON.parse(readFileSync(new URL("../../../src/blocker/extension/manifest.json", import.meta.url)));
  assert.equal(manifest.manifest_version, 3);
  assert.match(manifest.key, /^[A-Za-z0-9+/]+={0,2}$/);
  assert.deepEqual([...manifest.permissions].sort(), ["declarativeNetRequest", "nativeMessaging"]);
  const worker = readFileSync(new URL(`../../../src/blocker/extension/${manifest.background.service_worker}`, import.meta.url), "utf8");
  assert.match(worker, /connectNative\("com\.plomvex\.focus"\)|HOST_NAME = "com\.plomvex\.focus"/);
});
