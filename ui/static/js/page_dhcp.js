/* The DHCP page: the devices the router lent an address to, and address reservations
 * (a fixed address for a device's MAC, with a name). */
"use strict";

NAV.splice(NAV.indexOf("lan") + 1, 0, "dhcp");

var MAX_RESERVATIONS = 64;

/* Seconds as h:mm:ss; -1 is a lease without end. */
function leaseLeft(seconds) {
	if (seconds < 0) return t("lease_no_end");
	var h = Math.floor(seconds / 3600), m = Math.floor(seconds / 60) % 60, s = seconds % 60;
	return h + ":" + (m < 10 ? "0" : "") + m + ":" + (s < 10 ? "0" : "") + s;
}

/* A list table with its column heads; rows(list) fills it. */
function listTable(label, heads) {
	var body = el("tbody");
	var box = scrollBox(label, el("table.list", el("thead", el("tr", heads.map(function (k) {
		return el("th", { scope: "col" }, k ? t(k) : el("span.sr", t("action")));
	}))), body));
	box.rows = function (rows) {
		clear(body);
		rows.forEach(function (r) { body.appendChild(r); });
		if (!rows.length) body.appendChild(el("tr", el("td", { colSpan: heads.length }, t("none"))));
	};
	return box;
}

PAGES.dhcp = {
	title: "dhcp",
	render: function (main, alive) {
		var lan = null; /* {ip, mask} of the router, for the address rule */
		var taken = []; /* reservations as listed: nobody gets a MAC, address or name twice */

		var clientsBox = card("dhcp-clients", "dhcp_clients");
		var clients = listTable("dhcp_clients", ["hostname", "ipaddr", "macaddr", "time_left", ""]);
		clientsBox.body.appendChild(clients);

		var resBox = card("reservations", "reservations");
		var reservations = listTable("reservations", ["hostname", "macaddr", "ipaddr", ""]);
		/* A host address of the LAN subnet other than the router's own. */
		var inLanCheck = function (v) {
			var s = lan && subnetOf(lan.ip, lan.mask);
			if (!s || !check.host(v)) return false;
			var a = ipNumber(v);
			return a > s[0] && a < s[1] && a !== ipNumber(lan.ip);
		};
		inLanCheck.rule = function () {
			return lan ? fmt("rule_lan_host", lan.ip + "/" + lan.mask, lan.ip) : t("rule_invalid");
		};
		function free(key) {
			return ruled(function (v) {
				return !taken.some(function (r) { return r[key].toLowerCase() === v.toLowerCase(); });
			}, "rule_taken");
		}
		var form = new Form("reservation", [
			{ name: "name", label: "hostname", max: 63, hint: "hint_reserve_name",
				check: allOf(ruled(function (v) {
					return /^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?$/.test(v);
				}, "rule_host_name"), free("name")) },
			{ name: "mac", label: "macaddr", max: 17, placeholder: "00:11:22:33:44:55",
				check: allOf(check.mac, free("mac")) },
			{ name: "ip", label: "ipaddr", max: 15, check: allOf(inLanCheck, free("ip")) }
		]);
		var save = button("save", onSave, "primary.save");
		var editor = el("div.editor", { hidden: true }, form.node, el("p.hint", t("hint_reserve")),
			el("div.actions", save, button("cancel", function () { show(editor, false); })));
		var add = button("add", function () { edit({ name: "", mac: "", ip: "" }); }, "add");
		append(resBox.body, [reservations, el("div.actions", add), editor]);
		add.disabled = true;
		main.appendChild(clientsBox);
		main.appendChild(resBox);

		function edit(values) {
			form.set(values);
			show(editor, true);
			resBox.msg.say("");
			form.inputs.name.focus();
		}

		function change(params) {
			return api("dhcp_reservation_conf", "set", params).then(function () {
				resBox.msg.say(t("saved"), "ok");
				show(editor, false);
				form.markSaved();
				return Promise.all([loadReservations(), loadClients()]);
			}, function (err) {
				resBox.msg.say(errorText(err), "error");
			});
		}

		function onSave() {
			var bad = form.invalid();
			if (bad) {
				resBox.msg.say(bad, "error");
				return;
			}
			busy(save, function () { return change(Object.assign({ act: "add" }, form.values())); });
		}

		function loadClients() {
			return api("dhcp_clients", "get").then(function (r) {
				if (!alive()) return;
				clients.rows(r.list.map(function (c) {
					var tools = el("td.tools");
					if (c.reserved) tools.appendChild(document.createTextNode(t("reserved")));
					else tools.appendChild(button("reserve", function () {
						edit({ name: /^[A-Za-z0-9-]+$/.test(c.name) ? c.name : "", mac: c.mac, ip: c.ip });
					}, "reserve"));
					return el("tr", [c.name || "-", c.ip, c.mac, leaseLeft(c.remaining)].map(function (v) {
						return el("td", v);
					}), tools);
				}));
			}, function (err) {
				if (alive()) unavailable(clientsBox, err);
			});
		}

		function loadReservations() {
			return api("dhcp_reservation_list", "get").then(function (r) {
				if (!alive()) return;
				taken = r.list;
				reservations.rows(r.list.map(function (h) {
					return el("tr", [h.name || "-", h.mac, h.ip].map(function (v) { return el("td", v); }),
						el("td.tools", button("delete", function () {
							ask(fmt("confirm_unreserve", h.name || h.mac)).then(function (yes) {
								if (yes) change({ act: "del", mac: h.mac.split(" ")[0] });
							});
						}, "delete")));
				}));
				add.disabled = r.list.length >= MAX_RESERVATIONS;
				if (add.disabled) resBox.msg.say(fmt("reservations_full", MAX_RESERVATIONS), "info");
			}, function (err) {
				if (alive()) unavailable(resBox, err);
			});
		}

		function refresh() {
			if (!alive()) return;
			loadClients().then(function () { setTimeout(refresh, 10000); });
		}

		pageLoads.push(api("lan_conf", "get").then(function (r) {
			lan = { ip: r.ip, mask: r.mask };
		}, function () {}));
		pageLoads.push(loadReservations());
		pageLoads.push(loadClients().then(function () { setTimeout(refresh, 10000); }));
	}
};
