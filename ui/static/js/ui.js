/* Management interface core: talking to the router, texts, forms and page switching.
 * The pages themselves are in pages.js; the texts in the active language file lang.js. */
"use strict";

/* ---- texts ------------------------------------------------------------------------ */

var texts = window.langText || {};

/* The text for key from the active language file; "%s" is replaced by arg. */
function t(key, arg) {
	var s = key;
	if (Object.prototype.hasOwnProperty.call(texts, key)) s = texts[key];
	else console.error("no text for \"" + key + "\" in the language file");
	return arg === undefined ? s : s.replace("%s", arg);
}

/* Language files by the number the router stores (`langType`), with their own names.
 * The login page knows 0-8, the language setting 0-7 and 9. */
var LANGUAGES = [
	[0, "en", "English"], [1, "sc", "简体中文"], [2, "tc", "繁體中文"], [3, "gr", "Deutsch"],
	[4, "fr", "Français"], [5, "ep", "Español"], [6, "el", "Ελληνικά"], [7, "ru", "Русский"],
	[8, "pu", "Português"], [9, "jp", "日本語"]
];

function currentLanguage() {
	var code = window.lang || "en";
	for (var i = 0; i < LANGUAGES.length; i++)
		if (LANGUAGES[i][1] === code) return LANGUAGES[i][0];
	return 0;
}

/* The text for key with "%1", "%2", ... replaced by the further arguments. */
function fmt(key) {
	var s = t(key), args = arguments;
	return s.replace(/%(\d)/g, function (m, n) { return args[n] === undefined ? m : String(args[n]); });
}

/* ---- the router's API ------------------------------------------------------------- */

var ERR_REFUSED = 10001, ERR_INVALID = 10002, ERR_LOGIN = 10007, ERR_FIRMWARE = 10011,
	ERR_UNAVAILABLE = 20100000, ERR_NETWORK = -1;

function ApiError(code, reply) {
	this.code = code;
	this.reply = reply || {};
}

/* The daemon decodes "%XX" but keeps "+" as it is, so every value is percent-encoded. */
function encodeParams(params) {
	return Object.keys(params).filter(function (k) {
		return params[k] !== undefined && params[k] !== null;
	}).map(function (k) {
		return k + "=" + encodeURIComponent(String(params[k]));
	}).join("&");
}

/* A router that has not answered a request in this time is not answering: the page says
 * so instead of waiting for ever. */
var API_TIME_LIMIT = 8000;

/* Calls handler opt with function "get" or "set"; resolves with the reply object when
 * its "error" is 0, else rejects with an ApiError (ERR_NETWORK also when no reply came
 * within the time limit). A missing login leads to the login page. */
function api(opt, fn, params) {
	var body = encodeParams(Object.assign({ opt: opt, fname: "ui", "function": fn }, params || {}));
	var stop = new AbortController();
	var timer = setTimeout(function () { stop.abort(); }, API_TIME_LIMIT);
	return fetch("/api?opt=" + encodeURIComponent(opt), {
		method: "POST",
		cache: "no-store",
		headers: { "Content-Type": "application/x-www-form-urlencoded" },
		body: body,
		signal: stop.signal
	}).then(function (r) {
		if (!r.ok) throw new ApiError(ERR_NETWORK);
		return r.json();
	}).then(function (reply) {
		clearTimeout(timer);
		return reply;
	}, function () {
		clearTimeout(timer);
		throw new ApiError(ERR_NETWORK);
	}).then(function (reply) {
		var code = typeof reply.error === "number" ? reply.error : ERR_NETWORK;
		if (code === ERR_LOGIN && opt !== "login") sessionExpired();
		if (code !== 0) throw new ApiError(code, reply);
		return reply;
	});
}

/* Why the router's image check refused an image, by its code. */
var FIRMWARE_REASONS = { 1: "fw_missing", 2: "fw_short", 3: "fw_magic", 4: "fw_damaged", 99: "fw_nocheck" };

/* A plain message for a result code; 10002 names the field when it is known. */
function errorText(err, field) {
	var code = err instanceof ApiError ? err.code : ERR_NETWORK;
	switch (code) {
	case ERR_REFUSED: return t(err.reply.message === PENDING_MESSAGE ? "apply_pending" : "err_refused");
	case ERR_INVALID: return field ? t("err_field", field) : t("err_invalid");
	case ERR_LOGIN: return t("err_login");
	case ERR_FIRMWARE:
		var why = FIRMWARE_REASONS[err.reply.errornum];
		return why ? fmt("err_firmware_why", t(why)) : t("err_firmware", err.reply.errornum);
	case ERR_UNAVAILABLE: return t("err_unavailable");
	case ERR_NETWORK: return t("err_network");
	}
	if (!(err instanceof ApiError)) console.warn(err);
	return t("err_code", code);
}

/* A login that ended (idle too long, logged out elsewhere, another login) brings the
 * login page; after the login the owner is back on the page they were on. */
var expiredShown = false, returnTo = "";
function sessionExpired() {
	if (expiredShown) return;
	expiredShown = true;
	if (shownPage && shownPage !== "login") returnTo = shownPage;
	loginNotice = t("err_login");
	go("login", true);
}

/* Ends the login (and the browser's session) and shows the login page. */
function logout() {
	(unsaved() ? ask(t("leave_ask")) : Promise.resolve(true)).then(function (yes) {
		if (!yes) return;
		api("logout", "set").then(function () {
			loginNotice = t("logged_out");
		}, function () { /* a login that had ended already */ }).then(function () {
			expiredShown = true;
			returnTo = "";
			go("login", true);
		});
	});
}

/* ---- DOM helpers ------------------------------------------------------------------ */

/* el("tag.class#id", {attr: value, onclick: fn}, child, ...): children are nodes or text. */
function el(spec, attrs) {
	var m = /^([a-z0-9]+)((?:[.#][-\w]+)*)$/.exec(spec);
	var node = document.createElement(m[1]);
	(m[2].match(/[.#][-\w]+/g) || []).forEach(function (p) {
		if (p[0] === ".") node.classList.add(p.slice(1));
		else node.id = p.slice(1);
	});
	var first = 1;
	if (attrs && typeof attrs === "object" && !(attrs instanceof Node) && !Array.isArray(attrs)) {
		first = 2;
		Object.keys(attrs).forEach(function (k) {
			var v = attrs[k];
			if (v === undefined || v === null || v === false) return;
			if (k.slice(0, 2) === "on") node.addEventListener(k.slice(2), v);
			else if (k === "text") node.textContent = v;
			else if (k in node && k !== "list" && k !== "form") node[k] = v;
			else node.setAttribute(k, v === true ? "" : v);
		});
	}
	for (var i = first; i < arguments.length; i++) append(node, arguments[i]);
	return node;
}

function append(node, child) {
	if (child === undefined || child === null || child === false) return;
	if (Array.isArray(child)) child.forEach(function (c) { append(node, c); });
	else node.appendChild(child instanceof Node ? child : document.createTextNode(String(child)));
}

function clear(node) {
	while (node.firstChild) node.removeChild(node.firstChild);
	return node;
}

function show(node, visible) {
	node.hidden = !visible;
}

/* A message line: say(text, "ok"|"error"|"info"), or say("") to clear it. */
function messageLine() {
	var line = el("p.msg", { role: "status" });
	line.say = function (text, kind) {
		line.textContent = text || "";
		line.className = "msg" + (text ? " " + (kind || "info") : "");
	};
	return line;
}

/* ---- checks of values (the rules the router applies) ------------------------------ */

/* A check with the rule it applies, in words: ruled(fn, key, args...). */
function ruled(fn, key) {
	var args = Array.prototype.slice.call(arguments, 1);
	fn.rule = function () { return fmt.apply(null, args); };
	return fn;
}

function isIpv4(v) {
	var p = v.split(".");
	return p.length === 4 && p.every(function (f) {
		return /^\d{1,3}$/.test(f) && Number(f) <= 255;
	});
}

/* A whole number from min to max. */
function range(min, max) {
	return ruled(function (v) {
		return /^\d{1,6}$/.test(v) && Number(v) >= min && Number(v) <= max;
	}, "rule_range", min, max);
}

/* A text of min to max characters. */
function len(min, max) {
	return ruled(function (v) { return v.length >= min && v.length <= max; },
		min ? "rule_len" : "rule_len_max", min, max);
}

var check = {
	ipv4: ruled(isIpv4, "rule_ipv4"),
	/* An address a device may have: no network-wide, loopback or multicast one. */
	host: ruled(function (v) {
		if (!isIpv4(v)) return false;
		var a = v.split(".").map(Number);
		return v !== "0.0.0.0" && v !== "255.255.255.255" && a[0] !== 127 && a[0] < 224;
	}, "rule_host"),
	/* A netmask: ones then zeros, not all zero. */
	mask: ruled(function (v) {
		if (!isIpv4(v)) return false;
		var bits = v.split(".").map(function (f) {
			return ("0000000" + Number(f).toString(2)).slice(-8);
		}).join("");
		return /^1+0*$/.test(bits);
	}, "rule_mask"),
	optionalIpv4: ruled(function (v) { return v === "" || isIpv4(v); }, "rule_ipv4_opt"),
	mac: ruled(function (v) { return /^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$/.test(v); }, "rule_mac"),
	port: range(1, 65535),
	ssid: len(1, 31),
	wpaKey: len(8, 31),
	mtu: range(576, 1500),
	required: ruled(function (v) { return v !== ""; }, "rule_required"),
	/* Firewall rule fields: the rule list separates fields by "," and rules by ";". */
	ruleText: ruled(function (v) { return v !== "" && !/[,;]/.test(v); }, "rule_text"),
	len: len,
	range: range
};

/* An IPv4 address as one number (the text passed isIpv4). */
function ipNumber(v) {
	return v.split(".").reduce(function (n, f) { return n * 256 + Number(f); }, 0);
}

/* The first and last address of the subnet of ip with mask, as numbers; null when either
 * is not valid (the field of its own says so). */
function subnetOf(ip, mask) {
	if (!ip || !mask || !isIpv4(ip) || !check.mask(mask)) return null;
	var a = ipNumber(ip), size = 4294967296 - ipNumber(mask);
	return [a - a % size, a - a % size + size - 1];
}

/* The router's own address and subnet, and its gateway (values of the same form). */
check.roomyMask = ruled(function (v) {
	return ipNumber(v) <= ipNumber("255.255.255.252");
}, "rule_mask_room");
check.subnetInner = ruled(function (v, values) {
	var s = subnetOf(v, values.mask);  /* a mask without room has its own rule */
	return !s || !check.roomyMask(values.mask) || (ipNumber(v) !== s[0] && ipNumber(v) !== s[1]);
}, "rule_subnet_ends");
check.gateway = ruled(function (v, values) {
	var s = subnetOf(values.ip, values.mask);
	return !s || (ipNumber(v) >= s[0] && ipNumber(v) <= s[1] && v !== values.ip);
}, "rule_gateway");

/* A subnet clear of another one the router has: other() gives {ip, mask} or null. */
function apartFrom(other, key) {
	var fn = function (v, values) {
		var o = other(), s = subnetOf(values.ip, v), w = o && subnetOf(o.ip, o.mask);
		return !s || !w || s[1] < w[0] || w[1] < s[0];
	};
	fn.rule = function () { return fmt(key, other().ip + "/" + other().mask); };
	return fn;
}

/* Checks in turn; the rule shown is the first one the value breaks. */
function allOf() {
	var checks = Array.prototype.slice.call(arguments), broken = null;
	var fn = function (v, values) {
		broken = null;
		checks.some(function (c) {
			if (!c(v, values)) broken = c;
			return broken;
		});
		return !broken;
	};
	fn.rule = function () { return broken && broken.rule ? broken.rule() : t("rule_invalid"); };
	return fn;
}

/* ---- forms ------------------------------------------------------------------------ */

/* The forms of the shown page (a page switch with unsaved changes asks first). */
var pageForms = [];

/* A secret field with a show/hide switch beside it. */
function secretField(input) {
	var toggle = el("button.reveal", { type: "button", "aria-pressed": "false",
		"aria-controls": input.id }, t("show"));
	toggle.addEventListener("click", function () {
		var shown = input.type === "password";
		input.type = shown ? "text" : "password";
		toggle.setAttribute("aria-pressed", String(shown));
		toggle.textContent = t(shown ? "hide" : "show");
	});
	return el("span.secret", input, toggle);
}

/* A form from field descriptions:
 *   {name, label, type: text|password|number|select|check|info, options: [[value, label]],
 *    check: fn(value, values) -> bool (fn.rule() says the rule in words),
 *    when: fn(values) -> bool (shown only then), hint: help text key, max: length limit}
 * Values are strings ("1"/"0" for check boxes). A length limit is shown while the owner
 * types and refused past it, never cut. */
function Form(id, fields, opts) {
	var self = this;
	this.id = id;
	this.fields = fields;
	this.inputs = {};
	this.rows = {};
	this.errors = {};
	this.counts = {};
	this.node = el("div.form");
	if (!(opts && opts.transient)) pageForms.push(this);
	fields.forEach(function (f) {
		var input, inputId = id + "-" + f.name, notes = [];
		if (f.type === "select") {
			input = el("select#" + inputId, { name: f.name });
			self.setOptions(input, f.options || []);
		} else if (f.type === "check") {
			input = el("input#" + inputId, { type: "checkbox", name: f.name });
		} else if (f.type === "info") {
			input = el("output#" + inputId, { name: f.name });
		} else {
			input = el("input#" + inputId, {
				type: f.type || "text", name: f.name, autocomplete: "off",
				placeholder: f.placeholder || undefined, spellcheck: false
			});
			if (f.type === "number") input.inputMode = "numeric";
		}
		input.addEventListener("change", function () { self.update(); });
		var label = el("label", { htmlFor: inputId }, t(f.label));
		var hint = f.hint ? el("small.hint#" + inputId + "-hint", t(f.hint)) : null;
		var count = null;
		if (f.max) {
			count = el("small.count#" + inputId + "-count");
			input.addEventListener("input", function () { self.counted(f); });
		}
		var error = el("small.err#" + inputId + "-err", { hidden: true });
		[hint, count].forEach(function (n) { if (n) notes.push(n.id); });
		if (notes.length) input.setAttribute("aria-describedby", notes.join(" "));
		var row = el("div.row" + (f.type === "check" ? ".check" : ""), label,
			f.type === "password" ? secretField(input) : input, hint, count, error);
		self.inputs[f.name] = input;
		self.rows[f.name] = row;
		self.errors[f.name] = error;
		self.node.appendChild(row);
		if (count) {
			self.counts[f.name] = count;
			self.counted(f);
		}
	});
	this.saved = JSON.stringify(this.values());
}

/* The length shown as the owner types; past the limit the field says so at once. */
Form.prototype.counted = function (f) {
	var input = this.inputs[f.name];
	this.counts[f.name].textContent = fmt("count", input.value.length, f.max);
	if (input.value.length > f.max) this.mark(f, fmt("rule_len_max", 0, f.max));
	else if (this.rows[f.name].classList.contains("bad")) this.mark(f, this.problem(f, this.values()));
};

/* The rule a shown field breaks, in words, or null. */
Form.prototype.problem = function (f, values) {
	var v = values[f.name];
	if (!this.visible(f.name)) return null;
	if (f.max && v.length > f.max) return fmt("rule_len_max", 0, f.max);
	if (f.check && !f.check(v, values)) return f.check.rule ? f.check.rule() : t("rule_invalid");
	return null;
};

/* Marks a field invalid with its message (tied to it for screen readers), or clears it. */
Form.prototype.mark = function (f, text) {
	var input = this.inputs[f.name], error = this.errors[f.name];
	var notes = (input.getAttribute("aria-describedby") || "").split(" ").filter(function (n) {
		return n && n !== error.id;
	});
	this.rows[f.name].classList.toggle("bad", !!text);
	error.textContent = text || "";
	show(error, !!text);
	if (text) {
		input.setAttribute("aria-invalid", "true");
		notes.push(error.id);
	} else {
		input.removeAttribute("aria-invalid");
	}
	if (notes.length) input.setAttribute("aria-describedby", notes.join(" "));
	else input.removeAttribute("aria-describedby");
};

Form.prototype.setOptions = function (select, options) {
	var keep = select.value;
	clear(select);
	options.forEach(function (o) {
		select.appendChild(el("option", { value: String(o[0]) }, o.length > 2 ? o[1] : t(o[1])));
	});
	if (keep) select.value = keep;
};

Form.prototype.field = function (name) {
	for (var i = 0; i < this.fields.length; i++)
		if (this.fields[i].name === name) return this.fields[i];
	return null;
};

Form.prototype.set = function (values) {
	var self = this;
	Object.keys(values).forEach(function (name) {
		var input = self.inputs[name], v = values[name];
		if (!input || v === undefined || v === null) return;
		if (input.type === "checkbox") input.checked = String(v) === "1";
		else if (input.tagName === "OUTPUT") input.textContent = String(v);
		else {
			if (input.tagName === "SELECT" && !Array.prototype.some.call(input.options,
				function (o) { return o.value === String(v); })) {
				input.appendChild(el("option", { value: String(v) }, String(v)));
			}
			input.value = String(v);
		}
	});
	this.update();
	this.fields.forEach(function (f) {
		if (f.max) self.counted(f);
	});
	this.markSaved();
};

/* What the fields hold now counts as saved. */
Form.prototype.markSaved = function () {
	this.saved = JSON.stringify(this.values());
};

/* Changed since shown or saved, while the form is on the screen. */
Form.prototype.dirty = function () {
	return this.node.isConnected && this.node.offsetParent !== null &&
		JSON.stringify(this.values()) !== this.saved;
};

Form.prototype.values = function () {
	var out = {}, self = this;
	this.fields.forEach(function (f) {
		var input = self.inputs[f.name];
		if (f.type === "info") return;
		out[f.name] = input.type === "checkbox" ? (input.checked ? "1" : "0") : input.value;
	});
	return out;
};

Form.prototype.visible = function (name) {
	var f = this.field(name);
	return !f.when || f.when(this.values());
};

/* Shows the fields whose condition holds. */
Form.prototype.update = function () {
	var self = this, values = this.values();
	this.fields.forEach(function (f) {
		show(self.rows[f.name], !f.when || f.when(values));
	});
	if (this.onupdate) this.onupdate(values);
};

/* "label: rule" of the first shown field that breaks its rule, or null; every such
 * field is marked and the first takes the focus. */
Form.prototype.invalid = function () {
	var values = this.values(), first = null, self = this;
	this.fields.forEach(function (f) {
		var text = self.problem(f, values);
		self.mark(f, text);
		if (text && !first) {
			first = fmt("err_rule", t(f.label), text);
			self.inputs[f.name].focus();
		}
	});
	return first;
};

Form.prototype.disable = function (off) {
	var self = this;
	Object.keys(this.inputs).forEach(function (n) { self.inputs[n].disabled = off; });
};

/* ---- page frame ------------------------------------------------------------------- */

/* Pages register here: PAGES.name = {title: key, render: fn(main)}. */
var PAGES = {};
var NAV = ["status", "wizard", "wan", "lan", "wifi", "wisp", "cellular", "vpn", "firewall",
	"ddns", "system"];
var device = { is5g: 0, workmode: 1 };
var loginNotice = "";
var pageToken = 0; /* changes with every page switch; timers of older pages stop */
var pageLoads = []; /* what the shown page reads before it shows its cards */

/* Shows page name; forced, it does not ask about unsaved changes (the login is gone). */
function go(name, forced) {
	if (location.hash !== "#" + name) {
		leaving = !!forced;
		location.hash = name;
	} else {
		render();
	}
}

/* A card: a titled box with a message line. */
function card(id, title) {
	var msg = messageLine();
	var body = el("div.body");
	var box = el("section.card#" + id, el("h2", t(title)), body, msg);
	box.body = body;
	box.msg = msg;
	return box;
}

function button(label, onclick, cls) {
	return el("button" + (cls ? "." + cls : ""), { type: "button", onclick: onclick }, t(label));
}

/* Runs fn with the button disabled, so a click cannot send twice. */
function busy(btn, fn) {
	btn.disabled = true;
	return Promise.resolve().then(fn).then(function (v) {
		btn.disabled = false;
		return v;
	}, function (e) {
		btn.disabled = false;
		throw e;
	});
}

/* Announces a state change (saving, saved, failed, waiting) to screen readers. */
function announce(text) {
	var live = document.getElementById("live");
	live.textContent = "";
	setTimeout(function () { live.textContent = text; }, 50);
}

/* Shows a modal dialog (role dialog, labelled by its first paragraph): the rest of the
 * page is inert, the focus moves in and stays inside, Escape calls onescape (when given),
 * and closing gives the focus back. Returns the function that closes it. */
function modal(id, content, onescape) {
	var before = document.activeElement;
	var text = content[0];
	text.id = id + "-text";
	var box = el("div.dialog", { role: "dialog", "aria-modal": "true", "aria-labelledby": text.id,
		tabindex: "-1" }, content);
	var overlay = el("div.overlay#" + id, box);
	var rest = [document.querySelector("header"), document.getElementById("main")];
	overlay.addEventListener("keydown", function (ev) {
		if (ev.key === "Escape" && onescape) {
			ev.preventDefault();
			onescape();
		} else if (ev.key === "Tab") {
			var stops = box.querySelectorAll("button:not([disabled]), a[href]");
			if (!stops.length) {
				ev.preventDefault();
				return;
			}
			var first = stops[0], last = stops[stops.length - 1];
			if (ev.shiftKey && (document.activeElement === first || document.activeElement === box)) {
				ev.preventDefault();
				last.focus();
			} else if (!ev.shiftKey && document.activeElement === last) {
				ev.preventDefault();
				first.focus();
			}
		}
	});
	rest.forEach(function (n) { n.inert = true; });
	document.body.appendChild(overlay);
	(box.querySelector("button") || box).focus();
	return function () {
		rest.forEach(function (n) { n.inert = false; });
		if (overlay.parentNode) overlay.parentNode.removeChild(overlay);
		if (before && before.isConnected) before.focus();
	};
}

/* In-page question with OK and Cancel; resolves true or false (Escape: false). */
function ask(text) {
	return new Promise(function (resolve) {
		var closeDialog;
		function close(answer) {
			closeDialog();
			resolve(answer);
		}
		closeDialog = modal("ask", [el("p", text),
			el("div.actions", button("ok", function () { close(true); }, "primary.yes"),
				button("cancel", function () { close(false); }, "no"))],
			function () { close(false); });
	});
}

/* The address of the factory configuration, where the router is after a reset. */
var FACTORY_ADDRESS = "192.168.1.1";
/* Past this many seconds a restart overlay names the addresses where the router may be. */
var RESTART_LIMIT = 120;

/* The interface at another host (same scheme and port as this page). */
function addressOf(host) {
	return location.protocol + "//" + host + (location.port ? ":" + location.port : "") + "/";
}

/* The seconds of a restart overlay in info, counted every second whatever the router
 * does; past the limit the returned block lists the addresses (without repeats). */
function restartCounter(info, token, places) {
	var start = Date.now(), more = el("div.places", { hidden: true });
	places = places.filter(function (a, i) { return places.indexOf(a) === i; });
	function count() {
		if (token !== pageToken) return;
		var seconds = Math.round((Date.now() - start) / 1000);
		info.textContent = t("waiting", seconds);
		if (seconds >= RESTART_LIMIT && more.hidden) {
			append(more, [el("p", t("restart_places")), el("ul", places.map(function (a) {
				return el("li", el("a", { href: a }, a));
			}))]);
			show(more, true);
		}
		setTimeout(count, 1000);
	}
	count();
	return more;
}

/* After a reboot, reset or upgrade: waits until the router answers again and has
 * forgotten the login (it restarted), then shows the login page. After a factory reset
 * the router may be at its factory address instead. */
function waitForRestart(textKey, factory) {
	var token = ++pageToken;
	var info = el("p.count");
	var places = [addressOf(location.hostname)].concat(factory ? [addressOf(FACTORY_ADDRESS)] : []);
	modal("restart", [el("p", t(textKey)), info, restartCounter(info, token, places)]);
	announce(t(textKey));
	function tick() {
		if (token !== pageToken) return;
		api("up_ready", "get").then(function () {
			setTimeout(tick, 2000); /* not restarted yet */
		}, function (err) {
			if (token !== pageToken) return;
			if (err.code === ERR_LOGIN) {
				loginNotice = t("restarted");
				go("login", true);
			} else {
				setTimeout(tick, 2000);
			}
		});
	}
	expiredShown = true; /* the login page comes from here, with its own notice */
	setTimeout(tick, 3000);
}

/* After the LAN address moved from oldIp to newIp: says where the router is now and,
 * once it answers there, sends the browser to it. Until then the old and the new
 * address are offered (the computer reaches the new one after its address renewal). */
function followLanMove(oldIp, newIp) {
	var token = ++pageToken, url = addressOf(newIp);
	var info = el("p.count");
	modal("restart", [el("p", fmt("lan_moved", url)), el("p", el("a", { href: url }, url)), info,
		restartCounter(info, token, [url, addressOf(oldIp)])]);
	announce(fmt("lan_moved", url));
	function probe() {
		if (token !== pageToken) return;
		var stop = new AbortController();
		var timer = setTimeout(function () { stop.abort(); }, API_TIME_LIMIT);
		fetch(url, { mode: "no-cors", credentials: "omit", cache: "no-store", signal: stop.signal }).then(function () {
			clearTimeout(timer);
			if (token === pageToken) location.href = url;
		}, function () {
			clearTimeout(timer);
			setTimeout(probe, 2000);
		});
	}
	expiredShown = true;
	setTimeout(probe, 3000);
}

/* A page with changes not saved yet. */
function unsaved() {
	return pageForms.some(function (f) { return f.dirty(); });
}

var shownPage = null, leaving = false;

/* A page switch by the address: with unsaved changes it asks first. */
function onHashChange() {
	var name = location.hash.slice(1) || "status";
	if (leaving || shownPage === null || name === shownPage || !unsaved()) {
		leaving = false;
		render();
		return;
	}
	history.replaceState(null, "", "#" + shownPage); /* stays here until answered */
	ask(t("leave_ask")).then(function (yes) {
		if (!yes) return;
		leaving = true;
		location.hash = name;
	});
}

function render() {
	var name = location.hash.slice(1) || "status";
	if (!PAGES[name]) name = "status";
	var token = ++pageToken;
	var main = clear(document.getElementById("main"));
	Array.prototype.forEach.call(document.querySelectorAll(".overlay"), function (o) {
		o.parentNode.removeChild(o); /* a question or a wait of the page left behind */
	});
	main.inert = false;
	document.querySelector("header").inert = false;
	pageForms = [];
	shownPage = name;
	menu(false);
	var nav = document.getElementById("nav");
	document.body.classList.toggle("out", name === "login");
	document.body.setAttribute("data-page", name);
	Array.prototype.forEach.call(nav.querySelectorAll("a"), function (a) {
		a.classList.toggle("on", a.getAttribute("href") === "#" + name);
	});
	if (name !== "login") expiredShown = false;
	noticeSeen(name);
	document.title = t("title") + " - " + t(PAGES[name].title);
	main.appendChild(el("h1", t(PAGES[name].title)));
	/* The cards show once they have read their values (or after 3 s), all at once:
	 * fields that appear with the values do not push the page about. */
	pageLoads = [];
	main.classList.add("loading");
	main.setAttribute("aria-busy", "true");
	PAGES[name].render(main, function () { return token === pageToken; });
	function ready() {
		if (token !== pageToken) return;
		main.classList.remove("loading");
		main.removeAttribute("aria-busy");
	}
	Promise.all(pageLoads).then(ready, ready);
	setTimeout(ready, 3000);
}

/* Opens or closes the menu (folded on phones). */
function menu(open) {
	document.getElementById("menu").setAttribute("aria-expanded", String(open));
	document.querySelector("header").classList.toggle("open", open);
}

function start() {
	document.documentElement.lang = window.lang || "en";
	document.getElementById("brand").textContent = t("title");
	var nav = document.getElementById("nav");
	NAV.forEach(function (name) {
		nav.appendChild(el("a", { href: "#" + name }, t(PAGES[name].title)));
	});
	nav.appendChild(el("button#logout", { type: "button", onclick: logout }, t("logout")));
	var toggle = document.getElementById("menu");
	toggle.textContent = t("menu");
	toggle.addEventListener("click", function () {
		menu(toggle.getAttribute("aria-expanded") !== "true");
	});
	window.addEventListener("hashchange", onHashChange);
	window.addEventListener("beforeunload", function (ev) {
		if (!unsaved()) return;
		ev.preventDefault();
		ev.returnValue = "";
	});
	confirmFromHash().then(function () {
		return api("mininfo", "get");
	}).then(function (r) {
		device = r;
	}, function () { /* the pages report an unreachable router themselves */ }).then(render);
}

document.addEventListener("DOMContentLoaded", start);
