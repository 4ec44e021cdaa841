/* The pages of the management interface, one handler of the router each (or a few). */
"use strict";

var WORKMODES = [[0, "mode_ap"], [1, "mode_router"], [2, "mode_cellular"], [3, "mode_wisp"],
	[4, "mode_repeater"]];
var WANMODES = [[0, "wan_static"], [1, "wan_dhcp"], [2, "wan_pppoe"], [3, "wan_cellular"],
	[4, "PPTP", ""], [5, "L2TP", ""]];
var PROTOCOLS = [[0, "TCP", ""], [1, "UDP", ""], [2, "TCP+UDP", ""]];
var ON_OFF = function (v) { return t(Number(v) ? "on" : "off"); };

function nameOf(table, value) {
	for (var i = 0; i < table.length; i++)
		if (table[i][0] === Number(value)) return table[i].length > 2 ? table[i][1] : t(table[i][1]);
	return String(value);
}

function isOn(values, name) { return values[name] === "1"; }

/* A read-only list of label/value pairs; fill(reply) shows the members named in rows:
 * [member, label, format(value, reply)]. */
function infoList(rows) {
	var dl = el("dl.info");
	var cells = {};
	rows.forEach(function (r) {
		cells[r[0]] = el("dd", { "data-member": r[0] }, "-");
		dl.appendChild(el("div", el("dt", t(r[1])), cells[r[0]]));
	});
	dl.fill = function (reply) {
		rows.forEach(function (r) {
			var v = reply[r[0]];
			cells[r[0]].textContent = v === undefined || v === "" ? "-" : (r[2] ? r[2](v, reply) : String(v));
			cells[r[0]].parentNode.hidden = v === undefined && r[3] === "optional";
		});
	};
	return dl;
}

/* A card that reads handler `opt` into a form and writes it back:
 *   {id, title, opt, fields, load(reply, form, box), params(values) -> request params,
 *    saved(reply, box), info: infoList shown above the form, getParams,
 *    rollback: seconds the router waits for the confirmation of a write (apply.js)} */
function settingsCard(main, alive, spec) {
	var box = card(spec.id, spec.title);
	var form = new Form(spec.id, spec.fields);
	var save = el("button.primary.save", { type: "submit" }, t("save"));
	append(box.body, [spec.info, el("form", { novalidate: true, onsubmit: function (ev) {
		ev.preventDefault();
		if (!save.disabled) onSave();
	} }, form.node, el("div.actions", save))]);
	main.appendChild(box);
	box.form = form;
	form.update();
	form.disable(true);
	save.disabled = true;

	function onSave() {
		var bad = form.invalid();
		if (bad) {
			box.msg.say(bad, "error");
			return;
		}
		var params = spec.params ? spec.params(form.values(), form) : form.values();
		box.msg.say(t("saving"));
		busy(save, function () {
			return spec.rollback ? setWithRollback(spec.opt, params, spec.rollback) : api(spec.opt, "set", params);
		}).then(function (r) {
			form.markSaved();
			box.msg.say(t(r.reboot ? "saved_restart" : "saved"), "ok");
			if (spec.saved) spec.saved(r, box);
			else applied(r, box);
		}, function (err) {
			box.msg.say(errorText(err), "error");
		});
	}

	box.reload = function () {
		return api(spec.opt, "get", spec.getParams).then(function (r) {
			if (!alive()) return;
			if (spec.info && spec.info.fill) spec.info.fill(r);
			if (spec.load) spec.load(r, form, box);
			else form.set(r);
			form.disable(false);
			save.disabled = false;
		}, function (err) {
			if (!alive()) return;
			unavailable(box, err);
		});
	};
	pageLoads.push(box.reload());
	return box;
}

/* A card whose handler cannot serve the request says so and stays read-only. */
function unavailable(box, err) {
	box.classList.toggle("na", err.code === ERR_UNAVAILABLE);
	box.msg.say(errorText(err), err.code === ERR_UNAVAILABLE ? "info" : "error");
}

/* A wide table scrolls inside its own box on narrow screens (reachable by keyboard). */
function scrollBox(label, table) {
	return el("div.scroll", { role: "region", tabindex: "0", "aria-label": t(label) }, table);
}

/* Only the members a write needs: params(values, ["a", "b"]). */
function pick(values, names) {
	var out = {};
	names.forEach(function (n) { out[n] = values[n]; });
	return out;
}

/* ---- login ------------------------------------------------------------------------ */

var FAILS_KEY = "loginFailures";
var LOCKOUT_AFTER = 5; /* the router locks an address out after this many failures */

PAGES.login = {
	title: "login",
	render: function (main) {
		var form = new Form("login", [
			{ name: "name", label: "user", check: check.required },
			{ name: "password", label: "password", type: "password", check: check.required },
			{ name: "lang", label: "lang_select", type: "select",
				options: LANGUAGES.map(function (l) { return [l[0], l[2], ""]; }) }
		], { transient: true });
		form.set({ lang: currentLanguage() });
		var msg = messageLine();
		var submit = el("button.primary#login-submit", { type: "submit" }, t("login"));
		var box = el("form.card.login#login", { onsubmit: onSubmit, novalidate: true },
			form.node, el("div.actions", submit), msg);
		main.appendChild(box);
		form.inputs.name.autocomplete = "username";
		form.inputs.password.autocomplete = "current-password";
		if (loginNotice) msg.say(loginNotice, "info");
		loginNotice = "";
		form.inputs.name.focus();

		function failures(n) {
			if (n !== undefined) sessionStorage.setItem(FAILS_KEY, String(n));
			return Number(sessionStorage.getItem(FAILS_KEY) || 0);
		}

		function onSubmit(ev) {
			ev.preventDefault();
			var bad = form.invalid();
			if (bad) {
				msg.say(bad, "error");
				return;
			}
			var v = form.values(), chosen = Number(v.lang);
			msg.say(t("logging_in"));
			/* A session binds the login to this browser (a cookie its scripts cannot read). */
			v.session = 1;
			busy(submit, function () { return api("login", "set", v); }).then(function () {
				failures(0);
				/* The login's own language list ends at 8; Japanese is set afterwards. */
				return chosen === 9 ? api("lang", "set", { lang: 9 }) : null;
			}).then(function () {
				var next = PAGES[returnTo] ? returnTo : "status";
				returnTo = "";
				if (chosen !== currentLanguage()) {
					history.replaceState(null, "", "#" + next); /* no page switch before the reload */
					location.reload();
				} else {
					go(next);
				}
			}, function (err) {
				form.inputs.password.value = "";
				if (err.code === ERR_REFUSED) {
					var n = failures(failures() + 1);
					msg.say(t(n >= LOCKOUT_AFTER ? "login_locked" : "login_failed"), "error");
				} else {
					msg.say(errorText(err), "error");
				}
			});
		}
	}
};

/* ---- status ----------------------------------------------------------------------- */

PAGES.status = {
	title: "status",
	render: function (main, alive) {
		var banner = el("p.banner", { hidden: true }, t("not_configured"), " ",
			el("a", { href: "#wizard" }, t("wizard")));
		var system = infoList([
			["workmode", "workmode", function (v) { return nameOf(WORKMODES, v); }],
			["fmversion", "firmware"], ["hardversion", "hardware"], ["buildtime", "buildtime"],
			["uptime", "uptime"]]);
		var wan = infoList([
			["link_status", "connection", function (v) { return t(v ? "connected" : "disconnected"); }],
			["wanmode", "wantype", function (v) { return nameOf(WANMODES, v); }],
			["wanip", "ipaddr"], ["wanmac", "macaddr"]]);
		var lan = infoList([["lanip", "ipaddr"], ["lanmac", "macaddr"]]);
		var wifi = infoList([
			["ssid", "ssid"], ["channel", "channel"], ["security", "security", ON_OFF],
			["bssid", "macaddr"],
			["ssid5g", "ssid5g", null, "optional"], ["channel5g", "channel5g", null, "optional"],
			["security5g", "security5g", ON_OFF, "optional"]]);
		var traffic = infoList([
			["downloaddata", "download"], ["uploaddata", "upload"],
			["tcpconnect", "tcpconn"], ["udpconnect", "udpconn"],
			["cpuusage", "cpu", function (v) { return v + " %"; }],
			["memusage", "memory", function (v, r) {
				return v + " % (" + r.usemem + " / " + r.totalmem + " MB)";
			}]]);
		var clients = el("tbody");
		var table = scrollBox("clients", el("table.list#clients", el("thead", el("tr",
			["hostname", "ipaddr", "macaddr", "ipmethod", "onlinetime"].map(function (k) {
				return el("th", { scope: "col" }, t(k));
			}))), clients));
		var boxes = [["st-system", "system", system], ["st-wan", "internet", wan],
			["st-lan", "lan", lan], ["st-wifi", "wireless", wifi], ["st-traffic", "traffic", traffic],
			["st-clients", "clients", table]].map(function (b) {
			var c = card(b[0], b[1]);
			c.body.appendChild(b[2]);
			return c;
		});
		main.appendChild(banner);
		main.appendChild(el("div.grid", boxes));

		function showClients(r) {
			clear(clients);
			r.hostlist.forEach(function (h) {
				clients.appendChild(el("tr", [h.privatename || h.hostname, h.ip, h.mac,
					t(h.ipmethod === "dhcp" ? "dhcp" : "manual"), h.onlinetime].map(function (v) {
					return el("td", v);
				})));
			});
			if (!r.hostlist.length) clients.appendChild(el("tr", el("td", { colSpan: 5 }, t("none"))));
		}

		function step(opt, params, fill, boxIds) { /* a request whose reply fills cards */
			return api(opt, "get", params).then(function (r) {
				if (alive()) fill(r);
			}, function (err) {
				if (!alive()) return;
				boxIds.forEach(function (id) { unavailable(document.getElementById(id), err); });
			});
		}

		function refresh() {
			if (!alive()) return null;
			return step("main", { login: 1 }, function (r) {
				show(banner, r.isconfig === 0);
				[system, wan, lan, wifi].forEach(function (l) { l.fill(r); });
			}, ["st-system", "st-wan", "st-lan", "st-wifi"]).then(function () {
				return alive() && step("rtime_info", null, traffic.fill, ["st-traffic"]);
			}).then(function () {
				/* No client list yet (10001) means no client seen yet. */
				return alive() && api("host_list", "get").catch(function (err) {
					if (err.code === ERR_REFUSED) return { hostlist: [] };
					throw err;
				}).then(function (r) {
					if (alive()) showClients(r);
				}, function (err) {
					if (alive()) unavailable(document.getElementById("st-clients"), err);
				});
			}).then(function () {
				if (alive()) setTimeout(refresh, 5000);
			});
		}
		pageLoads.push(refresh());
	}
};

/* ---- WAN -------------------------------------------------------------------------- */

function wanIs(values, codes) { return codes.indexOf(Number(values.wanmode)) >= 0; }

/* The LAN and static WAN subnets the router has, so that neither page sets one over the
 * other: {ip, mask} once read, else null. */
var subnets = { lan: null, wan: null };
function readSubnet(name, opt) {
	subnets[name] = null;
	api(opt, "get").then(function (r) {
		if (opt === "lan_conf" || r.wanmode === 0) subnets[name] = { ip: r.ip, mask: r.mask };
	}, function () {});
}

/* Fields of the WAN connection, shared by the WAN page and the setup wizard. */
function wanFields(wizard) {
	return [
		{ name: "wanmode", label: "wantype", type: "select",
			options: [[1, "wan_dhcp"], [0, "wan_static"], [2, "wan_pppoe"], [9, "wan_ap"]] },
		{ name: "ip", label: "ipaddr", check: allOf(check.host, check.subnetInner),
			when: function (v) { return wanIs(v, [0]); } },
		{ name: "mask", label: "netmask", when: function (v) { return wanIs(v, [0]); },
			check: allOf(check.mask, check.roomyMask,
				apartFrom(function () { return subnets.lan; }, "rule_apart_lan")) },
		{ name: "gw", label: "gateway", check: allOf(check.host, check.gateway),
			when: function (v) { return wanIs(v, [0]); } },
		{ name: "user", label: "user", check: check.len(1, 64), max: 64,
			when: function (v) { return wanIs(v, [2]); } },
		{ name: "passwd", label: "password", type: "password", check: check.len(1, 64), max: 64,
			when: function (v) { return wanIs(v, [2]); } },
		{ name: "dns", label: "dns_manual", type: "check",
			when: function (v) { return !wizard && wanIs(v, [1, 2]); } },
		{ name: "dns1", label: "dns1", check: check.optionalIpv4,
			when: function (v) { return wanIs(v, [0]) || (!wizard && wanIs(v, [1, 2]) && isOn(v, "dns")); } },
		{ name: "dns2", label: "dns2", check: check.optionalIpv4,
			when: function (v) { return wanIs(v, [0]) || (!wizard && wanIs(v, [1, 2]) && isOn(v, "dns")); } },
		{ name: "mtu", label: "mtu", type: "number", check: check.mtu, hint: "hint_mtu",
			when: function (v) { return !wizard && wanIs(v, [0, 1, 2]); } },
		{ name: "clone", label: "mac_clone", type: "check" },
		{ name: "mac", label: "macaddr", check: check.mac, max: 17, placeholder: "00:11:22:33:44:55",
			when: function (v) { return isOn(v, "clone"); } }
	];
}

/* The request parameters of a WAN setting: only what the chosen type uses. */
function wanParams(v, wizard) {
	var p = { wanmode: v.wanmode, clone: v.clone };
	if (isOn(v, "clone")) p.mac = v.mac;
	var mode = Number(v.wanmode);
	if (mode === 0) Object.assign(p, pick(v, ["ip", "mask", "gw", "dns1", "dns2"]));
	if (mode === 2) Object.assign(p, pick(v, ["user", "passwd"]));
	if (!wizard && mode !== 9) {
		p.mtu = v.mtu;
		if (mode !== 0) {
			p.dns = v.dns;
			if (isOn(v, "dns")) Object.assign(p, pick(v, ["dns1", "dns2"]));
		}
	}
	return p;
}

PAGES.wan = {
	title: "wan",
	render: function (main, alive) {
		readSubnet("lan", "lan_conf");
		var info = infoList([["hwwanmac", "wan_port_mac"],
			["cellularEn", "cellular_uplink", ON_OFF]]);
		settingsCard(main, alive, {
			id: "wan", title: "internet", opt: "wan_conf", fields: wanFields(false), info: info,
			load: function (r, form) {
				var v = Object.assign({}, r);
				if (r.workmode === 0) v.wanmode = 9; /* access-point operation */
				form.set(v);
			},
			params: function (v) { return wanParams(v, false); },
			rollback: ROLLBACK.network
		});
	}
};

/* ---- LAN -------------------------------------------------------------------------- */

/* The DHCP pool of start and size (counted from the network address) in the subnet of
 * ip/mask: [first, last] as the router hands it out (cut before the broadcast address),
 * with fits = it lies inside, clear of the subnet's ends and of the router. null when a
 * value is not valid. */
function poolOf(v) {
	var s = subnetOf(v.ip, v.mask);
	if (!s || !/^\d{1,7}$/.test(v.dhcpStart) || !/^\d{1,7}$/.test(v.dhcpLimit)) return null;
	var first = s[0] + Number(v.dhcpStart), last = first + Number(v.dhcpLimit) - 1;
	var router = ipNumber(v.ip);
	return { first: first, last: Math.min(last, s[1] - 1), end: last,
		fits: Number(v.dhcpStart) > 0 && Number(v.dhcpLimit) > 0 && last < s[1] &&
			(router < first || router > last) };
}

function ipText(n) {
	return [n / 16777216, n / 65536, n / 256, n].map(function (f) {
		return Math.floor(f) % 256;
	}).join(".");
}

function serving(v) { return isOn(v, "server"); }

PAGES.lan = {
	title: "lan",
	render: function (main, alive) {
		readSubnet("wan", "wan_conf");
		var pool = infoList([["sip", "dhcp_start"], ["eip", "dhcp_end"], ["dhcpdmask", "netmask"],
			["dhcpdgw", "gateway"], ["dhcpddns1", "dns1"], ["dhcpddns2", "dns2"],
			["hwlanmac", "macaddr"]]);
		var stored = null, shown = {};
		/* The pool fields are sent only when both hold a value (a router that had its DHCP
		 * server off did not show its pool: it then keeps the stored one). */
		var poolCheck = ruled(function (v, all) {
			if (all.dhcpStart === "" && all.dhcpLimit === "") return true;
			var p = poolOf(all);
			return !!p && p.fits;
		}, "rule_pool");
		poolCheck.rule = function () {
			var v = box.form.values(), p = poolOf(v);
			return p ? fmt("rule_pool", ipText(p.first), ipText(p.end), v.ip) : t("rule_invalid");
		};
		var box = settingsCard(main, alive, {
			id: "lan", title: "lan", opt: "lan_conf", info: pool,
			load: function (r, form) {
				stored = r.ip;
				shown = r;
				form.set(r);
			},
			rollback: ROLLBACK.network,
			/* A browser on the old LAN address follows the router to its new one. */
			saved: function (r, box) {
				var ip = box.form.values().ip, from = stored;
				var moving = ip !== from && location.hostname === from;
				stored = ip;
				if (r.apply) {
					applied(r, box, moving ? { from: from, to: ip } : null).then(function (kept) {
						if (kept && ip !== from) box.msg.say(fmt("lan_new_address", addressOf(ip)), "ok");
					});
				} else if (moving) {
					followLanMove(from, ip);
				} else if (ip !== from) {
					box.msg.say(fmt("lan_new_address", addressOf(ip)), "ok");
				}
			},
			params: function (v) {
				var p = pick(v, ["ip", "mask", "server"]);
				if (serving(v) && v.dhcpStart !== "" && v.dhcpLimit !== "")
					Object.assign(p, pick(v, ["dhcpStart", "dhcpLimit"]));
				return p;
			},
			fields: [
				{ name: "ip", label: "ipaddr", check: allOf(check.host, check.subnetInner) },
				{ name: "mask", label: "netmask", check: allOf(check.mask, check.roomyMask,
					apartFrom(function () { return subnets.wan; }, "rule_apart_wan")) },
				{ name: "server", label: "dhcp_server", type: "check", hint: "hint_dhcp" },
				{ name: "dhcpStart", label: "pool_first", type: "number", hint: "hint_pool_first",
					check: allOf(check.range(1, 9999999), poolCheck), when: serving },
				{ name: "dhcpLimit", label: "pool_size", type: "number",
					check: allOf(check.range(1, 9999999), poolCheck), when: serving }
			]
		});
		/* The pool shown is the one the fields give, for the address being set. */
		box.form.onupdate = function (v) {
			var p = poolOf(v);
			if (p && p.first <= p.last)
				pool.fill(Object.assign({}, shown, { sip: ipText(p.first), eip: ipText(p.last) }));
		};
		["dhcpStart", "dhcpLimit"].forEach(function (name) {
			box.form.inputs[name].addEventListener("input", function () {
				box.form.onupdate(box.form.values());
			});
		});
	}
};

/* ---- Wi-Fi ------------------------------------------------------------------------ */

var SECURITY_24 = [[0, "sec_open"], [1, "sec_wpa2"], [2, "sec_mixed"]];
function channels(list) {
	return list.map(function (c) { return [c, String(c), ""]; });
}
var CHANNELS_24 = channels([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]);
var CHANNELS_5 = channels([36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124,
	128, 132, 136, 140, 149, 153, 157, 161, 165]);

function enabled(v) { return isOn(v, "enable"); }

/* An access point's fields: on/off, name, the radio's own fields, then the security
 * choice `secName` with the key it needs. */
function apFields(radio, secName, secOptions) {
	return [
		{ name: "enable", label: "enable", type: "check" },
		{ name: "ssid", label: "ssid", check: check.ssid, max: 31, when: enabled }
	].concat(radio.map(function (f) { return Object.assign({ when: enabled }, f); }), [
		{ name: secName, label: "security", type: "select", options: secOptions, when: enabled },
		{ name: "key", label: "wifi_key", type: "password", check: check.wpaKey, max: 31,
			when: function (v) { return enabled(v) && v[secName] !== "0"; } }
	]);
}

/* A switched-off access point needs nothing else; an open one no key. */
function apParams(v, names, secName) {
	if (!enabled(v)) return { enable: 0 };
	var p = pick(v, ["enable", "ssid", secName].concat(names));
	if (v[secName] !== "0") p.key = v.key;
	return p;
}

PAGES.wifi = {
	title: "wireless",
	render: function (main, alive) {
		settingsCard(main, alive, {
			id: "wifi24", title: "wifi_24", opt: "wifi_ap",
			info: infoList([["bssid", "macaddr"], ["maxsta", "max_clients"]]),
			fields: apFields([
				{ name: "channel", label: "channel", type: "select", options: CHANNELS_24 },
				{ name: "bw", label: "bandwidth", type: "select", hint: "hint_bw",
					options: [[0, "20 MHz", ""], [2, "20/40 MHz", ""], [1, "40 MHz", ""]] },
				{ name: "band", label: "band_mode", type: "select",
					options: [["11ng", "802.11b/g/n", ""], ["11g", "802.11b/g", ""], ["11b", "802.11b", ""]] },
				{ name: "hssid", label: "hide_ssid", type: "check" }
			], "encrypt", SECURITY_24),
			load: function (r, form) {
				form.set(Object.assign({}, r, { encrypt: r.security, band: r.mode }));
			},
			params: function (v) { return apParams(v, ["channel", "hssid", "bw", "band"], "encrypt"); },
			rollback: ROLLBACK.radio
		});
		if (device.is5g) {
			settingsCard(main, alive, {
				id: "wifi5", title: "wifi_5", opt: "wifi_ap5g",
				info: infoList([["bssid", "macaddr"], ["maxsta", "max_clients"]]),
				fields: apFields([
					{ name: "channel", label: "channel", type: "select", options: CHANNELS_5 },
					{ name: "bw", label: "bandwidth", type: "select", hint: "hint_bw",
						options: [[0, "40 MHz", ""], [1, "80 MHz", ""]] },
					{ name: "txpower", label: "tx_power", type: "number", check: check.range(1, 30) },
					{ name: "hssid", label: "hide_ssid", type: "check" }
				], "security", [[0, "sec_open"], [1, "sec_mixed"]]),
				params: function (v) { return apParams(v, ["channel", "hssid", "bw", "txpower"], "security"); },
				rollback: ROLLBACK.radio
			});
		}
		settingsCard(main, alive, {
			id: "guest", title: "wifi_guest", opt: "guest_ap",
			fields: apFields([], "encrypt", SECURITY_24),
			params: function (v) { return apParams(v, [], "encrypt"); },
			rollback: ROLLBACK.radio
		});
		settingsCard(main, alive, {
			id: "level", title: "tx_power", opt: "wifi_level",
			fields: [{ name: "level", label: "tx_power", type: "select",
				options: [[1, "level_low"], [2, "level_mid"], [3, "level_high"]] }]
		});
	}
};

/* ---- setup wizard ----------------------------------------------------------------- */

PAGES.wizard = {
	title: "wizard",
	render: function (main, alive) {
		var stepNo = 0;
		readSubnet("lan", "lan_conf");
		var steps = [["wanmode"], ["ip", "mask", "gw", "dns1", "dns2", "user", "passwd", "clone", "mac"],
			["ssid", "security", "key"]];
		var fields = wanFields(true).concat([
			{ name: "ssid", label: "ssid", check: check.ssid, max: 31 },
			{ name: "security", label: "security", type: "select", options: SECURITY_24 },
			{ name: "key", label: "wifi_key", type: "password", check: check.wpaKey, max: 31,
				when: function (v) { return v.security !== "0"; } }
		]);
		fields.forEach(function (f) {
			var own = f.when;
			f.when = function (v) {
				return steps[stepNo].indexOf(f.name) >= 0 && (!own || own(v));
			};
		});
		var box = card("wizard", "wizard");
		var form = new Form("wizard", fields);
		var title = el("h3.step");
		var back = button("back", function () { move(-1); });
		var next = button("next", function () { move(1); }, "primary.next");
		var finish = button("finish", onFinish, "primary.finish");
		append(box.body, [title, form.node, el("div.actions", back, next, finish)]);
		main.appendChild(box);
		[back, next, finish].forEach(function (b) { b.disabled = true; });
		layout();

		function layout() {
			title.textContent = t("step", stepNo + 1) + ": " + t(["wiz_mode", "wiz_wan", "wiz_wifi"][stepNo]);
			form.update();
			show(back, stepNo > 0);
			show(next, stepNo < steps.length - 1);
			show(finish, stepNo === steps.length - 1);
		}

		function move(by) {
			var bad = by > 0 && form.invalid();
			if (bad) {
				box.msg.say(bad, "error");
				return;
			}
			box.msg.say("");
			stepNo += by;
			layout();
		}

		function onFinish() {
			var bad = form.invalid();
			if (bad) {
				box.msg.say(bad, "error");
				return;
			}
			var v = form.values();
			var p = Object.assign(wanParams(v, true), pick(v, ["ssid", "security"]));
			if (v.security !== "0") p.key = v.key;
			busy(finish, function () { return setWithRollback("wzd_conf", p, ROLLBACK.setup); }).then(function (r) {
				if (!r.apply) {
					waitForRestart("wizard_done");
					return;
				}
				/* The router reboots into the new setup; this page confirms it once the
				 * router answers again, then the owner logs in. */
				form.markSaved();
				awaitApply(r, null, true).then(function (kept) {
					loginNotice = t(kept ? "apply_kept" : "apply_undone_short");
					go("login", true);
				});
			}, function (err) {
				box.msg.say(errorText(err), "error");
			});
		}

		pageLoads.push(api("wzd_conf", "get").then(function (r) {
			if (!alive()) return;
			var v = Object.assign({}, r);
			if (r.workmode === 0) v.wanmode = 9;
			form.set(v);
			[back, next, finish].forEach(function (b) { b.disabled = false; });
		}, function (err) {
			if (!alive()) return;
			unavailable(box, err);
			form.disable(true);
			box.body.appendChild(el("p", el("a", { href: "#status" }, t("status"))));
		}));
	}
};

/* ---- DDNS and time ---------------------------------------------------------------- */

var DDNS_PROVIDERS = ["dyndns.org", "no-ip.com", "changeip.com", "dnsomatic.com",
	"freedns.afraid.org", "duckdns.org"].map(function (p) { return [p, p, ""]; });

PAGES.ddns = {
	title: "ddns_time",
	render: function (main, alive) {
		settingsCard(main, alive, {
			id: "ddns", title: "ddns", opt: "ddnsv4_conf",
			fields: [
				{ name: "enable", label: "enable", type: "check" },
				{ name: "server", label: "ddns_provider", type: "select", options: DDNS_PROVIDERS, when: enabled },
				{ name: "domain", label: "domain", check: check.len(1, 127), max: 127, when: enabled },
				{ name: "user", label: "user", check: check.len(0, 63), max: 63, when: enabled },
				{ name: "pass", label: "password", type: "password", check: check.len(0, 63), max: 63,
					when: enabled },
				{ name: "interval", label: "ddns_interval", type: "number", when: enabled,
					check: check.range(0, 99999) }
			],
			params: function (v) {
				return enabled(v) ? v : { enable: 0 };
			}
		});
		settingsCard(main, alive, {
			id: "ntp", title: "time", opt: "ntp_conf",
			info: infoList([["currenttime", "current_time"]]),
			fields: [
				{ name: "zonevalue", label: "timezone", type: "select", check: check.required,
					options: [["", "-", ""]].concat(ZONES.map(function (z, i) { return [i, z, ""]; })) },
				{ name: "ntpen", label: "ntp", type: "check" },
				{ name: "ntpserveren", label: "ntp_own", type: "check",
					when: function (v) { return isOn(v, "ntpen"); } },
				{ name: "ntpserveraddr", label: "ntp_server", check: check.len(1, 127), max: 127,
					when: function (v) { return isOn(v, "ntpen") && isOn(v, "ntpserveren"); } }
			],
			load: function (r, form) {
				form.set(Object.assign({}, r, { zonevalue: r.zonevalue < ZONES.length ? r.zonevalue : "" }));
			},
			params: function (v) {
				var p = pick(v, ["zonevalue", "ntpen"]);
				if (isOn(v, "ntpen")) {
					p.ntpserveren = v.ntpserveren;
					if (isOn(v, "ntpserveren")) p.ntpserveraddr = v.ntpserveraddr;
				}
				return p;
			}
		});
	}
};

/* ---- firewall --------------------------------------------------------------------- */

var MAX_RULES = 20;
var MAX_RULE_CHARS = 63; /* the router reads one rule into 64 bytes */

/* One rule list with add, edit and delete:
 *   {id, title, list, conf, fields (request parameters in stored order after index and
 *    enable), columns: [[member, label, format]]} */
function ruleList(main, alive, spec) {
	var box = card(spec.id, spec.title);
	var rows = el("tbody");
	var count = 0, editing = 0; /* 0 = adding, else the 1-based position edited */
	var heads = spec.columns.map(function (c) { return el("th", { scope: "col" }, t(c[1])); });
	var table = scrollBox(spec.title, el("table.list", el("thead", el("tr", heads,
		el("th", { scope: "col" }, t("enable")), el("th", { scope: "col" }, t("action")))), rows));
	/* The stored rule: index, enable, fields, all joined by ","; it must fit its buffer. */
	function fits(v) {
		var parts = [String(editing || count + 1), v.enable].concat(spec.fields.map(function (f) {
			return f.numeric ? String(Number(v[f.name])) : v[f.name];
		}));
		return parts.join(",").length <= MAX_RULE_CHARS;
	}
	var fields = [{ name: "enable", label: "enable", type: "check" }].concat(spec.fields)
		.map(function (f) {
			if (f.name !== "name") return f;
			return Object.assign({}, f, { check: ruled(function (v, all) { return check.ruleText(v) && fits(all); },
				"rule_rule_name", MAX_RULE_CHARS) });
		});
	var form = new Form(spec.id + "-edit", fields);
	var save = button("save", onSave, "primary.save");
	var editor = el("div.editor", { hidden: true }, form.node,
		el("div.actions", save, button("cancel", function () { show(editor, false); })));
	var add = button("add", function () { edit(0, null); }, "add");
	append(box.body, [table, el("div.actions", add), editor]);
	main.appendChild(box);
	add.disabled = true;
	box.reload = reload;

	function edit(position, rule) {
		editing = position;
		var v = { enable: 1 };
		spec.fields.forEach(function (f) { v[f.name] = f.type === "select" ? f.options[0][0] : ""; });
		form.set(rule ? rule : v);
		show(editor, true);
		box.msg.say("");
		form.inputs[spec.fields[0].name].focus();
	}

	function change(params) {
		return setWithRollback(spec.conf, params, ROLLBACK.network).then(function (r) {
			box.msg.say(t("saved_restart"), "ok");
			show(editor, false);
			applied(r, box);
			return reload();
		}, function (err) {
			box.msg.say(errorText(err), "error");
		});
	}

	function onSave() {
		var bad = form.invalid();
		if (bad) {
			box.msg.say(bad, "error");
			return;
		}
		var p = Object.assign({ act: editing ? "edit" : "add" }, form.values());
		if (editing) p.index = editing;
		busy(save, function () { return change(p); });
	}

	function remove(position, rule) {
		ask(t("confirm_delete", rule.name)).then(function (yes) {
			if (yes) change({ act: "del", index: position });
		});
	}

	function reload() {
		return api(spec.list, "get").then(function (r) {
			if (!alive()) return;
			clear(rows);
			count = r.list.length;
			r.list.forEach(function (rule, i) {
				rows.appendChild(el("tr", spec.columns.map(function (c) {
					return el("td", c[2] ? c[2](rule[c[0]]) : String(rule[c[0]]));
				}), el("td", ON_OFF(rule.enable)), el("td.tools",
					button("edit", function () { edit(i + 1, rule); }, "edit"),
					button("delete", function () { remove(i + 1, rule); }, "delete"))));
			});
			if (!count) rows.appendChild(el("tr", el("td", { colSpan: heads.length + 2 }, t("none"))));
			add.disabled = count >= MAX_RULES;
			if (count >= MAX_RULES) box.msg.say(t("rules_full", MAX_RULES), "info");
		}, function (err) {
			if (alive()) unavailable(box, err);
		});
	}
	pageLoads.push(reload());
}

var NAME_FIELD = { name: "name", label: "rule_name", max: 63 };
var PROTOCOL_FIELD = { name: "protocol", label: "protocol", type: "select", options: PROTOCOLS, numeric: true };
function portField(name, label) {
	return { name: name, label: label, type: "number", check: check.port, numeric: true };
}
var protocolName = function (v) { return nameOf(PROTOCOLS, v); };

PAGES.firewall = {
	title: "firewall",
	render: function (main, alive) {
		/* Fields in the order the router stores them after index and enable. */
		ruleList(main, alive, {
			id: "portforward", title: "port_forward", list: "portforward_list", conf: "portforward_conf",
			fields: [portField("extport", "ext_port"), portField("intport", "int_port"),
				{ name: "intaddress", label: "int_addr", check: check.host, max: 15 },
				PROTOCOL_FIELD, NAME_FIELD],
			columns: [["name", "rule_name"], ["extport", "ext_port"], ["intport", "int_port"],
				["intaddress", "int_addr"], ["protocol", "protocol", protocolName]]
		});
		ruleList(main, alive, {
			id: "dportfilter", title: "port_filter", list: "dportfilter_list", conf: "dportfilter_conf",
			fields: [portField("startport", "start_port"), Object.assign(portField("endport", "end_port"), {
				check: ruled(function (v, all) { return check.port(v) && Number(v) >= Number(all.startport); },
					"rule_end_port") 
			}), PROTOCOL_FIELD, NAME_FIELD],
			columns: [["name", "rule_name"], ["startport", "start_port"], ["endport", "end_port"],
				["protocol", "protocol", protocolName]]
		});
		ruleList(main, alive, {
			id: "sipfilter", title: "ip_filter", list: "sipfilter_list", conf: "sipfilter_conf",
			fields: [{ name: "ip", label: "ipaddr", check: check.host, max: 15 }, PROTOCOL_FIELD, NAME_FIELD],
			columns: [["name", "rule_name"], ["ip", "ipaddr"], ["protocol", "protocol", protocolName]]
		});
		ruleList(main, alive, {
			id: "smacfilter", title: "mac_filter", list: "smacfilter_list", conf: "smacfilter_conf",
			fields: [{ name: "mac", label: "macaddr", check: check.mac, max: 17 }, NAME_FIELD],
			columns: [["name", "rule_name"], ["mac", "macaddr"]]
		});
		ruleList(main, alive, {
			id: "urlfilter", title: "url_filter", list: "urlfilter_list", conf: "urlfilter_conf",
			fields: [{ name: "url", label: "url", check: check.ruleText, max: 31 }, NAME_FIELD],
			columns: [["name", "rule_name"], ["url", "url"]]
		});
		settingsCard(main, alive, {
			id: "dmz", title: "dmz", opt: "dmz_conf",
			fields: [{ name: "enable", label: "enable", type: "check" },
				{ name: "ip", label: "dmz_host", check: check.host, max: 15, when: enabled }],
			params: function (v) { return enabled(v) ? v : { enable: 0 }; },
			rollback: ROLLBACK.network
		});
		settingsCard(main, alive, {
			id: "webrm", title: "remote_mgmt", opt: "webrm_conf",
			fields: [{ name: "enable", label: "enable", type: "check", hint: "hint_remote" },
				{ name: "port", label: "port", type: "number", check: check.port, when: enabled }],
			params: function (v) { return enabled(v) ? v : { enable: 0 }; },
			rollback: ROLLBACK.network
		});
	}
};

/* ---- VPN client, cellular and WISP uplinks ------------------------------------------ */

function linkInfo() {
	return infoList([
		["status", "connection", function (v) { return t(v ? "connected" : "disconnected"); }],
		["myip", "ipaddr"], ["mynetmask", "netmask"], ["mygateway", "gateway"],
		["mydns1", "dns1"], ["mydns2", "dns2"], ["connecttime", "conn_time"]]);
}

PAGES.vpn = {
	title: "vpn",
	render: function (main, alive) {
		var on = function (v) { return v.type !== "0"; };
		settingsCard(main, alive, {
			id: "vpn", title: "vpn", opt: "cvpnclient_conf", info: linkInfo(),
			fields: [
				{ name: "type", label: "vpn_type", type: "select",
					options: [[0, "off"], [1, "PPTP", ""], [2, "L2TP", ""]] },
				{ name: "serverip", label: "vpn_server", check: check.len(1, 31), max: 31, when: on },
				{ name: "username", label: "user", check: check.len(1, 63), max: 63, when: on },
				{ name: "password", label: "password", type: "password", check: check.len(1, 63), max: 63,
					when: on }
			],
			params: function (v) { return on(v) ? v : { type: 0 }; }
		});
	}
};

PAGES.cellular = {
	title: "cellular",
	render: function (main, alive) {
		var manual = function (v) { return enabled(v) && v.configtype !== "0"; };
		var modem = infoList([
			["moduleinfo", "modem", function (v) { return t(v ? "present" : "absent"); }],
			["imei", "imei"], ["isp", "isp"], ["signal", "signal", function (v) { return v + " / 3"; }],
			["sim", "sim_state"]]);
		var link = linkInfo();
		settingsCard(main, alive, {
			id: "cellular", title: "cellular", opt: "g4_conf",
			info: el("div", modem, link),
			fields: [
				{ name: "enable", label: "enable", type: "check" },
				{ name: "configtype", label: "dial_settings", type: "select", when: enabled,
					options: [[0, "automatic"], [1, "manual"]] },
				{ name: "ndistype", label: "modem_kind", type: "select", when: enabled,
					options: [[0, "modem_serial"], [1, "modem_network"]] },
				{ name: "apn", label: "apn", check: check.len(1, 63), max: 63, when: manual },
				{ name: "dialnum", label: "dial_number", check: check.len(1, 31), max: 31, when: manual },
				{ name: "username", label: "user", check: check.len(0, 63), max: 63, when: manual },
				{ name: "password", label: "password", type: "password", check: check.len(0, 63), max: 63,
					when: manual },
				{ name: "pin", label: "sim_pin", check: ruled(function (v) { return /^\d{0,8}$/.test(v); },
					"rule_pin"), max: 8, when: manual }
			],
			load: function (r, form) {
				modem.fill(r);
				link.fill(r);
				form.set(r);
			},
			params: function (v) {
				if (!enabled(v)) return { enable: 0 };
				var p = pick(v, ["enable", "configtype", "ndistype"]);
				if (v.configtype !== "0") Object.assign(p, pick(v, ["apn", "dialnum", "username", "password", "pin"]));
				return p;
			}
		});
	}
};

var UPLINK_SECURITY = [["OPEN", "sec_open"], ["WPAPSK", "WPA-PSK", ""], ["WPA2PSK", "WPA2-PSK", ""],
	["WPAWPA2PSK", "sec_mixed"]];

PAGES.wisp = {
	title: "wisp",
	render: function (main, alive) {
		var own = function (v) { return !isOn(v, "romanen"); };
		var box = settingsCard(main, alive, {
			id: "wisp", title: "wisp_uplink", opt: "wisp_conf",
			info: infoList([["ssid", "uplink_ssid"],
				["status", "connection", function (v) { return t(v ? "connected" : "disconnected"); }]]),
			fields: [
				{ name: "ssid", label: "uplink_ssid", check: check.len(1, 32), max: 32 },
				{ name: "channel", label: "channel", type: "number", check: check.range(1, 196) },
				{ name: "bssid", label: "macaddr", type: "info" },
				{ name: "security", label: "security", type: "select", options: UPLINK_SECURITY },
				{ name: "key", label: "wifi_key", type: "password", check: check.len(8, 63), max: 63,
					when: function (v) { return v.security !== "OPEN"; } },
				{ name: "enablebridge", label: "wisp_mode", type: "select",
					options: [[0, "wisp_routed"], [1, "wisp_bridged"]] },
				{ name: "romanen", label: "wisp_same_ssid", type: "check" },
				{ name: "extap2g", label: "ssid", check: check.ssid, max: 31, when: own }
			],
			load: function (r, form) {
				form.set({ ssid: r.ssid, security: "OPEN", enablebridge: 0, romanen: 1 });
			},
			params: function (v, form) {
				var p = pick(v, ["ssid", "channel", "security", "enablebridge", "romanen"]);
				/* 5 GHz uplinks take the security as `enc`, where "NONE" means open. */
				p.enc = v.security === "OPEN" ? "NONE" : v.security;
				p.bssid = form.inputs.bssid.textContent;
				if (v.security !== "OPEN") p.key = v.key;
				if (own(v)) p.extap2g = v.extap2g;
				return p;
			}
		});

		var survey = card("survey", "site_survey");
		var rows = el("tbody");
		var scan = button("scan", onScan, "scan");
		append(survey.body, [scrollBox("site_survey", el("table.list#aps", el("thead", el("tr",
			["ssid", "macaddr", "channel", "signal", "security", "action"].map(function (k) {
				return el("th", { scope: "col" }, t(k));
			}))), rows)), el("div.actions", scan)]);
		main.appendChild(survey);

		function use(ap) {
			/* The scan's security word: authentication before "/", "NONE" for open networks. */
			var auth = ap.security.split("/")[0];
			box.form.set({ ssid: ap.ssid, channel: ap.channel, bssid: ap.bssid,
				security: auth === "NONE" ? "OPEN" : auth, key: "" });
			box.form.inputs.key.focus();
		}

		function onScan() {
			survey.msg.say(t("scanning"));
			busy(scan, function () { return api("ap_list", "get"); }).then(function (r) {
				if (!alive()) return;
				clear(rows);
				r.apclientlist.forEach(function (ap) {
					rows.appendChild(el("tr", [ap.ssid, ap.bssid, ap.channel, ap.dbm + " dBm",
						ap.security].map(function (v) { return el("td", String(v)); }),
					el("td.tools", button("use", function () { use(ap); }, "use"))));
				});
				survey.msg.say(t("found", r.count), "ok");
			}, function (err) {
				if (alive()) unavailable(survey, err);
			});
		}
	}
};

/* ---- system ----------------------------------------------------------------------- */

/* "YYYY-MM-DD HH:MM:SS" of this computer's clock, for the router's `date -s`. */
function clockText(d) {
	function two(n) { return (n < 10 ? "0" : "") + n; }
	return d.getFullYear() + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate()) + " " +
		two(d.getHours()) + ":" + two(d.getMinutes()) + ":" + two(d.getSeconds());
}

/* A card with one button that asks first, then sends `setting` with action. */
function actionCard(main, id, title, text, action, waitText) {
	var box = card(id, title);
	var btn = button(title, function () {
		ask(t(text)).then(function (yes) {
			if (!yes) return;
			busy(btn, function () { return api("setting", "set", { action: action }); }).then(function () {
				waitForRestart(waitText, action === "default");
			}, function (err) {
				box.msg.say(errorText(err), "error");
			});
		});
	}, "danger." + action);
	append(box.body, [el("p", t(text)), el("div.actions", btn)]);
	main.appendChild(box);
}

PAGES.system = {
	title: "system",
	render: function (main, alive) {
		var langs = LANGUAGES.filter(function (l) { return l[0] !== 8; });
		settingsCard(main, alive, {
			id: "language", title: "lang_select", opt: "lang",
			fields: [{ name: "lang", label: "lang_select", type: "select",
				options: langs.map(function (l) { return [l[0], l[2], ""]; }) }],
			saved: function () { location.reload(); }
		});

		var clock = card("clock", "time");
		var now = el("output#clock-now");
		var sync = button("time_sync", function () {
			busy(sync, function () {
				return api("time_conf", "set", { time: clockText(new Date()) });
			}).then(function () {
				clock.msg.say(t("saved"), "ok");
			}, function (err) {
				clock.msg.say(errorText(err), "error");
			});
		}, "sync");
		append(clock.body, [el("div.row", el("label", t("pc_time")), now), el("div.actions", sync)]);
		main.appendChild(clock);
		(function tick() {
			if (!alive()) return;
			now.textContent = clockText(new Date());
			setTimeout(tick, 1000);
		})();

		var mode = card("workmode", "workmode");
		var modeForm = new Form("workmode", [{ name: "workmode", label: "workmode", type: "select",
			options: WORKMODES.slice(0, 4) }]);
		modeForm.set({ workmode: device.workmode });
		var modeSave = button("save", function () {
			busy(modeSave, function () {
				return setWithRollback("workmode", modeForm.values(), ROLLBACK.setup);
			}).then(function (r) {
				modeForm.markSaved();
				mode.msg.say(t("saved_reboot"), "ok");
				applied(r, mode).then(function (kept) {
					if (kept) mode.msg.say(t("saved_reboot"), "ok");
				});
			}, function (err) {
				mode.msg.say(errorText(err), "error");
			});
		}, "primary.save");
		append(mode.body, [modeForm.node, el("div.actions", modeSave)]);
		main.appendChild(mode);

		var pw = card("account", "password_change");
		var pwForm = new Form("account", [
			{ name: "passwd", label: "password_new", type: "password", check: check.len(1, 31), max: 31 },
			{ name: "again", label: "password_again", type: "password", max: 31,
				check: ruled(function (v, all) { return v === all.passwd; }, "rule_same") }
		]);
		var pwSave = button("save", function () {
			var bad = pwForm.invalid();
			if (bad) {
				pw.msg.say(bad, "error");
				return;
			}
			busy(pwSave, function () {
				return api("login_account", "set", { passwd: pwForm.values().passwd });
			}).then(function () {
				loginNotice = t("password_changed");
				expiredShown = true;
				go("login", true);
			}, function (err) {
				pw.msg.say(errorText(err), "error");
			});
		}, "primary.save");
		append(pw.body, [pwForm.node, el("div.actions", pwSave)]);
		main.appendChild(pw);

		firmwareCard(main);
		backupCard(main);
		actionCard(main, "reboot", "reboot", "reboot_ask", "reboot", "rebooting");
		actionCard(main, "reset", "factory_reset", "reset_ask", "default", "resetting");
	}
};
