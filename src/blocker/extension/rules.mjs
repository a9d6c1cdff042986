// Turns the preferences PLOMVEX sends into declarativeNetRequest rules. Pure functions,
// so the browser-facing worker stays a thin shell around them.

// Sites each category covers; subdomains are blocked with their parent.
export const CATEGORY_DOMAINS = Object.freeze({
  adult: Object.freeze([
    "chaturbate.com", "onlyfans.com", "pornhub.com", "redtube.com", "spankbang.com",
    "stripchat.com", "xhamster.com", "xnxx.com", "xvideos.com", "youporn.com",
  ]),
  youtube: Object.freeze([
    "youtu.be", "youtube-nocookie.com", "youtube.com", "youtubekids.com",
  ]),
  tiktok: Object.freeze([
    "tiktok.com", "tiktokv.com",
  ]),
  social: Object.freeze([
    "bsky.app", "disneyplus.com", "facebook.com", "hulu.com", "instagram.com", "netflix.com",
    "pinterest.com", "primevideo.com", "reddit.com", "snapchat.com", "threads.net",
    "tumblr.com", "twitch.tv", "twitter.com", "x.com",
  ]),
});

// Same shape the application accepts for its own domain list.
const DOMAIN_PATTERN =
  /^(?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z](?:[a-z0-9-]{0,61}[a-z0-9])?$/;
const MAX_DOMAIN_LENGTH = 253;

// The id of our one blocking rule; every update replaces all rules we own.
export const BLOCK_RULE_ID = 1;

const ALL_RESOURCE_TYPES = Object.freeze([
  "main_frame", "sub_frame", "stylesheet", "script", "image", "font", "object",
  "xmlhttprequest", "ping", "csp_report", "media", "websocket", "webtransport",
  "webbundle", "other",
]);

function isPlainObject(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isDomain(value) {
  return typeof value === "string" && value.length <= MAX_DOMAIN_LENGTH && DOMAIN_PATTERN.test(value);
}

// The domains to block for one message: nothing unless `enabled` is exactly true.
// Anything that is not a preferences object ("{}" included) blocks nothing.
export function blockedDomains(preferences) {
  if (!isPlainObject(preferences) || preferences.enabled !== true) {
    return [];
  }
  const domains = new Set();
  for (const [category, list] of Object.entries(CATEGORY_DOMAINS)) {
    if (preferences[category] === true) {
      list.forEach((domain) => domains.add(domain));
    }
  }
  if (Array.isArray(preferences.customDomains)) {
    preferences.customDomains.filter(isDomain).forEach((domain) => domains.add(domain));
  }
  return [...domains].sort();
}

// The dynamic rules for one message: one blocking rule over every blocked domain, or none.
export function buildRules(preferences) {
  const domains = blockedDomains(preferences);
  if (domains.length === 0) {
    return [];
  }
  return [{
    id: BLOCK_RULE_ID,
    priority: 1,
    action: { type: "block" },
    condition: { requestDomains: domains, resourceTypes: [...ALL_RESOURCE_TYPES] },
  }];
}

// The argument of updateDynamicRules that replaces the rules now installed
// (`installedRuleIds`) with those for the message.
export function ruleUpdate(preferences, installedRuleIds) {
  return { removeRuleIds: [...installedRuleIds], addRules: buildRules(preferences) };
}
