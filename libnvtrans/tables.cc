// The 35 translation tables: one per UCI package, rows in table order.
// Show and getall walk rows in order, a lookup takes the first matching row,
// and the package commit takes the first row's path, so the first row of each
// table is fixed; rows without a name ("") list further options of the
// package; a lookup of a non-empty name never matches them.
#include "nvtrans.h"
#include <iterator>

#include "c_boundary.h"

// One table row per line, as the tables are read and reviewed.
// clang-format off
namespace {

// Block 1: package ddns
const nvtrans_row kDDNS[] = {
    {"DDNSEnabled", "ddns.myddns_ipv4.enabled"},
    {"DDNSProvider", "ddns.myddns_ipv4.service_name"},
    {"DDNS", "ddns.myddns_ipv4.domain"},
    {"DDNSAccount", "ddns.myddns_ipv4.username"},
    {"DDNSPassword", "ddns.myddns_ipv4.password"},
    {"DDNSLookup", "ddns.myddns_ipv4.lookup_host"},
    {"DDNSDnsserver", "ddns.myddns_ipv4.dns_server"},
    {"DDNSForceInterval", "ddns.myddns_ipv4.force_interval"},
    {"", "ddns.myddns_ipv4.interface"},
    {"", "ddns.myddns_ipv4.wan"},
    {"", "ddns.myddns_ipv4.use_syslog"},
    {"", "ddns.myddns_ipv4.use_https"},
    {"", "ddns.myddns_ipv4.force_unit"},
    {"", "ddns.myddns_ipv4.check_interval"},
    {"", "ddns.myddns_ipv4.check_unit"},
    {"", "ddns.myddns_ipv4.retry_interval"},
    {"", "ddns.myddns_ipv4.retry_unit"},
    {"", "ddns.myddns_ipv4.ip_source"},
    {"", "ddns.myddns_ipv4.ip_url"},
    {"", "ddns.myddns_ipv4.update_url"},
    {"DDNSV6Enabled", "ddns.myddns_ipv6.enabled"},
    {"DDNSV6Provider", "ddns.myddns_ipv6.service_name"},
    {"DDNSV6", "ddns.myddns_ipv6.domain"},
    {"DDNSV6Account", "ddns.myddns_ipv6.username"},
    {"DDNSV6Password", "ddns.myddns_ipv6.password"},
    {"DDNSV6Lookup", "ddns.myddns_ipv6.lookup_host"},
    {"DDNSV6Dnsserver", "ddns.myddns_ipv6.dns_server"},
    {"DDNSV6ForceInterval", "ddns.myddns_ipv6.force_interval"},
    {"", "ddns.myddns_ipv6.interface"},
    {"", "ddns.myddns_ipv6.wan"},
    {"", "ddns.myddns_ipv6.use_syslog"},
    {"", "ddns.myddns_ipv6.use_https"},
};

// Block 2: package dhcp
const nvtrans_row kDHCP[] = {
    {"dhcpEnabled", "dhcp.@dnsmasq[0].domainneeded"},
    {"", "dhcp.@dnsmasq[0].boguspriv"},
    {"", "dhcp.@dnsmasq[0].filterwin2k"},
    {"", "dhcp.@dnsmasq[0].localise_queries"},
    {"", "dhcp.@dnsmasq[0].rebind_protection"},
    {"", "dhcp.@dnsmasq[0].rebind_localhost"},
    {"", "dhcp.@dnsmasq[0].local"},
    {"", "dhcp.@dnsmasq[0].domain"},
    {"", "dhcp.@dnsmasq[0].expandhosts"},
    {"", "dhcp.@dnsmasq[0].nonegcache"},
    {"", "dhcp.@dnsmasq[0].authoritative"},
    {"", "dhcp.@dnsmasq[0].readethers"},
    {"", "dhcp.@dnsmasq[0].leasefile"},
    {"", "dhcp.@dnsmasq[0].resolvfile"},
    {"", "dhcp.@dnsmasq[0].nonwildcard"},
    {"", "dhcp.@dnsmasq[0].localservice"},
    {"dhcpStart", "dhcp.lan.start"},
    {"dhcpLimit", "dhcp.lan.limit"},
    {"dhcpEnd", "dhcp.lan.limit"},
    {"dhcpLease", "dhcp.lan.leasetime"},
    {"ucidhcplanra", "dhcp.lan.ra"},
    {"ucidhcpignore", "dhcp.lan.ignore"},
    {"lanDhcpdEnabled", "dhcp.lan.enabled"},
    {"lanDhcpdStart", "dhcp.lan.startip"},
    {"lanDhcpdEnd", "dhcp.lan.endip"},
    {"", "dhcp.lan.interface"},
    {"", "dhcp.lan.ndp"},
    {"", "dhcp.lan.ra_management"},
    {"", "dhcp.wan.interface"},
    {"", "dhcp.wan.ignore"},
    {"", "dhcp.odhcpd.maindhcp"},
    {"", "dhcp.odhcpd.leasefile"},
    {"", "dhcp.odhcpd.leasetrigger"},
    {"", "dhcp.wan6.dhcpv6"},
    {"", "dhcp.wan6.ra"},
    {"", "dhcp.wan6.ndp"},
    {"", "dhcp.wan6.master"},
};

// Block 3: package dhcp6c
const nvtrans_row kDHCP6C[] = {
    {"", "dhcp6c.basic.enabled"},
    {"", "dhcp6c.basic.interface"},
    {"", "dhcp6c.basic.dns"},
    {"", "dhcp6c.basic.debug"},
    {"", "dhcp6c.basic.pd"},
    {"", "dhcp6c.basic.na"},
    {"", "dhcp6c.basic.rapid_commit"},
    {"", "dhcp6c.basic.domain_name_servers"},
    {"", "dhcp6c.basic.domain_name"},
    {"", "dhcp6c.basic.ntp_servers"},
    {"", "dhcp6c.basic.sip_server_address"},
    {"", "dhcp6c.basic.sip_server_domain_name"},
    {"", "dhcp6c.basic.nis_server_address"},
    {"", "dhcp6c.basic.nis_domain_name"},
    {"", "dhcp6c.basic.nisp_server_address"},
    {"", "dhcp6c.basic.nisp_domain_name"},
    {"", "dhcp6c.basic.bcmcs_server_address"},
    {"", "dhcp6c.basic.bcmcs_server_domain_name"},
    {"", "dhcp6c.basic.script"},
    {"", "dhcp6c.loopback.enabled"},
    {"", "dhcp6c.loopback.sla_id"},
    {"", "dhcp6c.loopback.sla_len"},
    {"", "dhcp6c.lan.enabled"},
    {"", "dhcp6c.lan.sla_id"},
    {"", "dhcp6c.lan.sla_len"},
};

// Block 4: package dhcrelay
const nvtrans_row kDhcrelay[] = {
    {"", "dhcrelay.ipv4.enabled"},
    {"", "dhcrelay.ipv4.dhcpserver"},
    {"", "dhcrelay.ipv4.interfaces"},
    {"", "dhcrelay.ipv4.relay_mode"},
    {"", "dhcrelay.ipv4.link_selection"},
    {"", "dhcrelay.ipv6.upper"},
    {"", "dhcrelay.ipv6.lower"},
};

// Block 5: package dropbear
const nvtrans_row kDropbear[] = {
    {"", "dropbear.@dropbear[0].PasswordAuth"},
    {"", "dropbear.@dropbear[0].RootPasswordAuth"},
    {"", "dropbear.@dropbear[0].Port"},
};

// Block 6: package firewall
const nvtrans_row kFirewall[] = {
    {"", "firewall.@defaults[0].syn_flood"},
    {"PortForwardNum", "firewall.@defaults[0].forwardnum"},
    {"PortForwardRules", "firewall.@defaults[0].forwardrules"},
    {"DportFilterNum", "firewall.@defaults[0].dportfilternum"},
    {"DportFilterRules", "firewall.@defaults[0].dportfilterrules"},
    {"SipFilterNum", "firewall.@defaults[0].sipfilternum"},
    {"SipFilterRules", "firewall.@defaults[0].sipfilterrules"},
    {"SmacFilterNum", "firewall.@defaults[0].smacfilternum"},
    {"SmacFilterRules", "firewall.@defaults[0].smacfilterrules"},
    {"UrlFilterNum", "firewall.@defaults[0].urlfilternum"},
    {"UrlFilterRules", "firewall.@defaults[0].urlfilterrules"},
    {"", "firewall.@defaults[0].input"},
    {"", "firewall.@defaults[0].output"},
    {"", "firewall.@defaults[0].forward"},
    {"", "firewall.@defaults[0].disabled"},
    {"", "firewall.@zone[0].name"},
    {"", "firewall.@zone[0].network"},
    {"", "firewall.@zone[0].input"},
    {"", "firewall.@zone[0].output"},
    {"", "firewall.@zone[0].forward"},
    {"wanZonevalue", "firewall.@zone[1].network"},
    {"", "firewall.@zone[1].name"},
    {"", "firewall.@zone[1].input"},
    {"", "firewall.@zone[1].output"},
    {"", "firewall.@zone[1].forward"},
    {"", "firewall.@zone[1].masq"},
    {"", "firewall.@zone[1].mtu_fix"},
    {"DMZEnable", "firewall.@redirect[0].enabled"},
    {"DMZAddress", "firewall.@redirect[0].dest_ip"},
    {"WEBRMEnable", "firewall.@redirect[1].enabled"},
    {"WEBRMPort", "firewall.@redirect[1].src_dport"},
    {"WEBRMLocalip", "firewall.@redirect[1].dest_ip"},
    {"", "firewall.@forwarding[0].src"},
    {"", "firewall.@forwarding[0].dest"},
    {"", "firewall.@rule[0].name"},
    {"", "firewall.@rule[0].src"},
    {"", "firewall.@rule[0].proto"},
    {"", "firewall.@rule[0].dest_port"},
    {"", "firewall.@rule[0].target"},
    {"", "firewall.@rule[0].family"},
    {"", "firewall.@rule[1].name"},
    {"", "firewall.@rule[1].src"},
    {"", "firewall.@rule[1].proto"},
    {"", "firewall.@rule[1].icmp_type"},
    {"", "firewall.@rule[1].family"},
    {"", "firewall.@rule[1].target"},
    {"", "firewall.@rule[2].name"},
    {"", "firewall.@rule[2].src"},
    {"", "firewall.@rule[2].proto"},
    {"", "firewall.@rule[2].src_ip"},
    {"", "firewall.@rule[2].src_port"},
    {"", "firewall.@rule[2].dest_ip"},
    {"", "firewall.@rule[2].dest_port"},
    {"", "firewall.@rule[2].family"},
    {"", "firewall.@rule[2].target"},
    {"", "firewall.@rule[3].name"},
    {"", "firewall.@rule[3].src"},
    {"", "firewall.@rule[3].proto"},
    {"", "firewall.@rule[3].icmp_type"},
    {"", "firewall.@rule[3].limit"},
    {"", "firewall.@rule[3].family"},
    {"", "firewall.@rule[3].target"},
    {"", "firewall.@rule[4].name"},
    {"", "firewall.@rule[4].src"},
    {"", "firewall.@rule[4].dest"},
    {"", "firewall.@rule[4].proto"},
    {"", "firewall.@rule[4].icmp_type"},
    {"", "firewall.@rule[4].limit"},
    {"", "firewall.@rule[4].family"},
    {"", "firewall.@rule[4].target"},
    {"", "firewall.@include[0].path"},
};

// Block 7: package ipsec
const nvtrans_row kIpsec[] = {
    {"", "ipsec.setup.nat_traversal"},
};

// Block 8: package lacpd
const nvtrans_row kLacpd[] = {
    {"", "lacpd.s17.ifname"},
    {"", "lacpd.lan.enable"},
    {"", "lacpd.lan.name"},
    {"", "lacpd.lan.txHashPolicy"},
    {"", "lacpd.lan.lacpRate"},
    {"", "lacpd.lan.adSelect"},
    {"", "lacpd.port1.enable"},
    {"", "lacpd.port1.lacp"},
    {"", "lacpd.port1.switch"},
    {"", "lacpd.port1.switchPortId"},
    {"", "lacpd.port1.userKey"},
    {"", "lacpd.port2.enable"},
    {"", "lacpd.port2.lacp"},
    {"", "lacpd.port2.switch"},
    {"", "lacpd.port2.switchPortId"},
    {"", "lacpd.port2.userKey"},
    {"", "lacpd.port3.enable"},
    {"", "lacpd.port3.lacp"},
    {"", "lacpd.port3.switch"},
    {"", "lacpd.port3.switchPortId"},
    {"", "lacpd.port3.userKey"},
    {"", "lacpd.port4.enable"},
    {"", "lacpd.port4.lacp"},
    {"", "lacpd.port4.switch"},
    {"", "lacpd.port4.switchPortId"},
    {"", "lacpd.port4.userKey"},
};

// Block 9: package lbd
const nvtrans_row kLbd[] = {
    {"", "lbd.config.Enable"},
    {"", "lbd.config.MatchingSSID"},
    {"", "lbd.config.PHYBasedPrioritization"},
    {"", "lbd.IdleSteer.RSSISteeringPoint_DG"},
    {"", "lbd.IdleSteer.RSSISteeringPoint_UG"},
    {"", "lbd.IdleSteer.NormalInactTimeout"},
    {"", "lbd.IdleSteer.OverloadInactTimeout"},
    {"", "lbd.IdleSteer.InactCheckInterval"},
    {"", "lbd.ActiveSteer.TxRateXingThreshold_UG"},
    {"", "lbd.ActiveSteer.RateRSSIXingThreshold_UG"},
    {"", "lbd.ActiveSteer.TxRateXingThreshold_DG"},
    {"", "lbd.ActiveSteer.RateRSSIXingThreshold_DG"},
    {"", "lbd.Offload.MUAvgPeriod"},
    {"", "lbd.Offload.MUOverloadThreshold_W2"},
    {"", "lbd.Offload.MUOverloadThreshold_W5"},
    {"", "lbd.Offload.MUSafetyThreshold_W2"},
    {"", "lbd.Offload.MUSafetyThreshold_W5"},
    {"", "lbd.Offload.OffloadingMinRSSI"},
    {"", "lbd.StaDB.IncludeOutOfNetwork"},
    {"", "lbd.SteerExec.SteeringProhibitTime"},
    {"", "lbd.SteerExec.BTMSteeringProhibitShortTime"},
    {"", "lbd.APSteer.LowRSSIAPSteerThreshold_CAP"},
    {"", "lbd.APSteer.LowRSSIAPSteerThreshold_RE"},
    {"", "lbd.APSteer.APSteerToRootMinRSSIIncThreshold"},
    {"", "lbd.APSteer.APSteerToLeafMinRSSIIncThreshold"},
    {"", "lbd.APSteer.APSteerToPeerMinRSSIIncThreshold"},
    {"", "lbd.APSteer.DownlinkRSSIThreshold_W5"},
    {"", "lbd.config_Adv.AgeLimit"},
    {"", "lbd.StaDB_Adv.AgingSizeThreshold"},
    {"", "lbd.StaDB_Adv.AgingFrequency"},
    {"", "lbd.StaDB_Adv.OutOfNetworkMaxAge"},
    {"", "lbd.StaDB_Adv.InNetworkMaxAge"},
    {"", "lbd.StaDB_Adv.NumRemoteBSSes"},
    {"", "lbd.StaMonitor_Adv.RSSIMeasureSamples_W2"},
    {"", "lbd.StaMonitor_Adv.RSSIMeasureSamples_W5"},
    {"", "lbd.BandMonitor_Adv.ProbeCountThreshold"},
    {"", "lbd.BandMonitor_Adv.MUCheckInterval_W2"},
    {"", "lbd.BandMonitor_Adv.MUCheckInterval_W5"},
    {"", "lbd.BandMonitor_Adv.MUReportPeriod"},
    {"", "lbd.BandMonitor_Adv.LoadBalancingAllowedMaxPeriod"},
    {"", "lbd.BandMonitor_Adv.NumRemoteChannels"},
    {"", "lbd.Estimator_Adv.RSSIDiff_EstW5FromW2"},
    {"", "lbd.Estimator_Adv.RSSIDiff_EstW2FromW5"},
    {"", "lbd.Estimator_Adv.ProbeCountThreshold"},
    {"", "lbd.Estimator_Adv.StatsSampleInterval"},
    {"", "lbd.Estimator_Adv.11kProhibitTimeShort"},
    {"", "lbd.Estimator_Adv.11kProhibitTimeLong"},
    {"", "lbd.Estimator_Adv.PhyRateScalingForAirtime"},
    {"", "lbd.Estimator_Adv.EnableContinuousThroughput"},
    {"", "lbd.Estimator_Adv.BcnrptActiveDuration"},
    {"", "lbd.Estimator_Adv.BcnrptPassiveDuration"},
    {"", "lbd.SteerExec_Adv.TSteering"},
    {"", "lbd.SteerExec_Adv.InitialAuthRejCoalesceTime"},
    {"", "lbd.SteerExec_Adv.AuthRejMax"},
    {"", "lbd.SteerExec_Adv.SteeringUnfriendlyTime"},
    {"", "lbd.SteerExec_Adv.MaxSteeringUnfriendly"},
    {"", "lbd.SteerExec_Adv.TargetLowRSSIThreshold_W2"},
    {"", "lbd.SteerExec_Adv.TargetLowRSSIThreshold_W5"},
    {"", "lbd.SteerExec_Adv.BlacklistTime"},
    {"", "lbd.SteerExec_Adv.BTMResponseTime"},
    {"", "lbd.SteerExec_Adv.BTMAssociationTime"},
    {"", "lbd.SteerExec_Adv.BTMAlsoBlacklist"},
    {"", "lbd.SteerExec_Adv.BTMUnfriendlyTime"},
    {"", "lbd.SteerExec_Adv.MaxBTMUnfriendly"},
    {"", "lbd.SteerExec_Adv.MaxBTMActiveUnfriendly"},
    {"", "lbd.SteerExec_Adv.MinRSSIBestEffort"},
    {"", "lbd.SteerExec_Adv.LowRSSIXingThreshold"},
    {"", "lbd.SteerAlg_Adv.MinTxRateIncreaseThreshold"},
    {"", "lbd.SteerAlg_Adv.MaxSteeringTargetCount"},
    {"", "lbd.DiagLog.EnableLog"},
    {"", "lbd.DiagLog.LogServerIP"},
    {"", "lbd.DiagLog.LogServerPort"},
    {"", "lbd.DiagLog.LogLevelWlanIF"},
    {"", "lbd.DiagLog.LogLevelBandMon"},
    {"", "lbd.DiagLog.LogLevelStaDB"},
    {"", "lbd.DiagLog.LogLevelSteerExec"},
    {"", "lbd.DiagLog.LogLevelStaMon"},
    {"", "lbd.DiagLog.LogLevelEstimator"},
    {"", "lbd.DiagLog.LogLevelDiagLog"},
};

// Block 10: package luci
const nvtrans_row kLuci[] = {
    {"", "luci.main.lang"},
    {"", "luci.main.mediaurlbase"},
    {"", "luci.main.resourcebase"},
    {"LanguageType", "luci.languages.en"},
    {"", "luci.flash_keep.uci"},
    {"", "luci.flash_keep.dropbear"},
    {"", "luci.flash_keep.openvpn"},
    {"", "luci.flash_keep.passwd"},
    {"", "luci.flash_keep.opkg"},
    {"", "luci.flash_keep.firewall"},
    {"", "luci.flash_keep.uploads"},
    {"", "luci.sauth.sessionpath"},
    {"", "luci.sauth.sessiontime"},
    {"", "luci.ccache.enable"},
    {"", "luci.themes.Bootstrap"},
};

// Block 11: package macsec
const nvtrans_row kMacsec[] = {
    {"", "macsec.global.enable"},
};

// Block 12: package mcproxy
const nvtrans_row kMcproxy[] = {
    {"", "mcproxy.config.protocol"},
    {"", "mcproxy.@pinstance[0].name"},
    {"", "mcproxy.@pinstance[0].upstream"},
    {"", "mcproxy.@pinstance[0].downstreams"},
};

// Block 13: package mcsd
const nvtrans_row kMcsd[] = {
    {"", "mcsd.config.Enable"},
    {"", "mcsd.config.SwitchInterface"},
    {"", "mcsd.config.SwitchLanVid"},
};

// Block 14: package multiwan
const nvtrans_row kMultiwan[] = {
    {"", "multiwan.config.enabled"},
    {"", "multiwan.config.default_route"},
    {"", "multiwan.wan.weight"},
    {"", "multiwan.wan.health_interval"},
    {"", "multiwan.wan.icmp_hosts"},
    {"", "multiwan.wan.timeout"},
    {"", "multiwan.wan.health_fail_retries"},
    {"", "multiwan.wan.health_recovery_retries"},
    {"", "multiwan.wan.failover_to"},
    {"", "multiwan.wan.dns"},
    {"", "multiwan.wan2.weight"},
    {"", "multiwan.wan2.health_interval"},
    {"", "multiwan.wan2.icmp_hosts"},
    {"", "multiwan.wan2.timeout"},
    {"", "multiwan.wan2.health_fail_retries"},
    {"", "multiwan.wan2.health_recovery_retries"},
    {"", "multiwan.wan2.failover_to"},
    {"", "multiwan.wan2.dns"},
    {"", "multiwan.@mwanfw[0].src"},
    {"", "multiwan.@mwanfw[0].dst"},
    {"", "multiwan.@mwanfw[0].proto"},
    {"", "multiwan.@mwanfw[0].ports"},
    {"", "multiwan.@mwanfw[0].wanrule"},
    {"", "multiwan.@mwanfw[1].src"},
    {"", "multiwan.@mwanfw[1].proto"},
    {"", "multiwan.@mwanfw[1].wanrule"},
    {"", "multiwan.@mwanfw[2].dst"},
    {"", "multiwan.@mwanfw[2].wanrule"},
};

// Block 15: package network
const nvtrans_row kNetwork[] = {
    {"", "network.loopback.ifname"},
    {"", "network.loopback.proto"},
    {"", "network.loopback.ipaddr"},
    {"", "network.loopback.netmask"},
    {"", "network.globals.ula_prefix"},
    {"lanIfname", "network.lan.ifname"},
    {"lan_ipaddr", "network.lan.ipaddr"},
    {"lanIpAddr", "network.lan.ipaddr"},
    {"lan_netmask", "network.lan.netmask"},
    {"lanNetMask", "network.lan.netmask"},
    {"", "network.lan.type"},
    {"", "network.lan.proto"},
    {"", "network.lan.gateway"},
    {"", "network.lan.ip6assign"},
    {"wanConnectionMode", "network.wan.proto"},
    {"wan_pppoe_user", "network.wan.username"},
    {"wan_pppoe_pass", "network.wan.password"},
    {"wan_ipaddr", "network.wan.ipaddr"},
    {"wan_netmask", "network.wan.netmask"},
    {"wan_gateway", "network.wan.gateway"},
    {"wan_primary_dns", "network.wan.dns"},
    {"wanMode", "network.wan.proto"},
    {"wanIpAddr", "network.wan.ipaddr"},
    {"wanNetMask", "network.wan.netmask"},
    {"wanGateWay", "network.wan.gateway"},
    {"wanMTU", "network.wan.mtu"},
    {"wanMacCloneEnabled", "network.wan.cloneenable"},
    {"wanDnsManual", "network.wan.dnsmanual"},
    {"wanDns", "network.wan.dns"},
    {"wanPppoeUserName", "network.wan.username"},
    {"wanPppoePassword", "network.wan.password"},
    {"wanDisabled", "network.wan.disabled"},
    {"", "network.wan.ifname"},
    {"cvpnclientType", "network.cvpncli.proto"},
    {"cvpnclientUserName", "network.cvpncli.username"},
    {"cvpnclientPassword", "network.cvpncli.password"},
    {"cvpnclientServer", "network.cvpncli.server"},
    {"dial3gproto", "network.Cellu.proto"},
    {"dial3gservice", "network.Cellu.service"},
    {"dial3gconfigtype", "network.Cellu.configtype"},
    {"dial3gapn", "network.Cellu.apn"},
    {"dial3gusername", "network.Cellu.username"},
    {"dial3gpassword", "network.Cellu.password"},
    {"dial3gnum", "network.Cellu.dialnumber"},
    {"dial3gdevice", "network.Cellu.device"},
    {"dial3gsimpin", "network.Cellu.pincode"},
    {"dial3gdisabled", "network.Cellu.disabled"},
    {"dial3gnwmode", "network.Cellu.nwmode"},
    {"dial3gndistype", "network.Cellu.ndistype"},
    {"dial3gndisdevice", "network.Cellu.ifname"},
    {"dial3gmtu", "network.Cellu.mtu"},
    {"wispprotocol", "network.wwan.proto"},
    {"wispifname", "network.wwan.ifname"},
    {"", "network.wan6.ifname"},
    {"", "network.wan6.proto"},
    {"", "network.@switch[0].name"},
    {"", "network.@switch[0].reset"},
    {"", "network.@switch[0].enable_vlan"},
    {"", "network.@switch_vlan[0].device"},
    {"", "network.@switch_vlan[0].vlan"},
    {"", "network.@switch_vlan[0].ports"},
    {"", "network.@switch_vlan[1].device"},
    {"", "network.@switch_vlan[1].vlan"},
    {"", "network.@switch_vlan[1].ports"},
    {"", "network.@switch_ext[0].device"},
    {"", "network.@switch_ext[0].name"},
    {"", "network.@switch_ext[0].port_id"},
    {"", "network.@switch_ext[0].mode"},
    {"", "network.@switch_ext[0].status"},
    {"", "network.@switch_ext[1].device"},
    {"", "network.@switch_ext[1].name"},
    {"", "network.@switch_ext[1].port_id"},
    {"", "network.@switch_ext[1].mode"},
    {"", "network.@switch_ext[1].status"},
    {"", "network.@switch_ext[2].device"},
    {"", "network.@switch_ext[2].name"},
    {"", "network.@switch_ext[2].port_id"},
    {"", "network.@switch_ext[2].mode"},
    {"", "network.@switch_ext[2].status"},
    {"", "network.@switch_ext[3].device"},
    {"", "network.@switch_ext[3].name"},
    {"", "network.@switch_ext[3].port_id"},
    {"", "network.@switch_ext[3].mode"},
    {"", "network.@switch_ext[3].status"},
    {"", "network.@switch_ext[4].device"},
    {"", "network.@switch_ext[4].name"},
    {"", "network.@switch_ext[4].port_id"},
    {"", "network.@switch_ext[4].mode"},
    {"", "network.@switch_ext[4].status"},
};

// Block 16: package nss
const nvtrans_row kNSS[] = {
    {"", "nss.@general[0].enable_rps"},
};

// Block 17: package pppoe
const nvtrans_row kPPPoE[] = {
    {"pppoeREnabled", "pppoe.relay.enable"},
    {"", "pppoe.relay.client"},
    {"", "pppoe.relay.server"},
};

// Block 18: package pure-ftpd
const nvtrans_row kPureFtpd[] = {
    {"", "pure-ftpd.@pure-ftpd[0].port"},
    {"", "pure-ftpd.@pure-ftpd[0].noanonymous"},
    {"", "pure-ftpd.@pure-ftpd[0].chrooteveryone"},
    {"", "pure-ftpd.@pure-ftpd[0].maxclientsperip"},
    {"", "pure-ftpd.@pure-ftpd[0].maxclientsnumber"},
    {"", "pure-ftpd.@pure-ftpd[0].peruserlimits"},
    {"", "pure-ftpd.@pure-ftpd[0].umask"},
    {"", "pure-ftpd.@pure-ftpd[0].authentication"},
    {"", "pure-ftpd.@pure-ftpd[0].enabled"},
};

// Block 19: package qos
const nvtrans_row kQos[] = {
    {"", "qos.wan.classgroup"},
    {"", "qos.wan.enabled"},
    {"", "qos.wan.upload"},
    {"", "qos.wan.download"},
    {"", "qos.@classify[0].target"},
    {"", "qos.@classify[0].ports"},
    {"", "qos.@classify[0].comment"},
    {"", "qos.@classify[1].target"},
    {"", "qos.@classify[1].proto"},
    {"", "qos.@classify[1].ports"},
    {"", "qos.@classify[1].comment"},
    {"", "qos.@classify[2].target"},
    {"", "qos.@classify[2].ports"},
    {"", "qos.@classify[2].comment"},
    {"", "qos.@default[0].target"},
    {"", "qos.@default[0].proto"},
    {"", "qos.@default[0].pktsize"},
    {"", "qos.@reclassify[0].target"},
    {"", "qos.@reclassify[0].proto"},
    {"", "qos.@default[1].target"},
    {"", "qos.@default[1].portrange"},
    {"", "qos.Default.classes"},
    {"", "qos.Default.default"},
    {"", "qos.Priority.packetsize"},
    {"", "qos.Priority.avgrate"},
    {"", "qos.Priority.priority"},
    {"", "qos.Priority_down.packetsize"},
    {"", "qos.Priority_down.avgrate"},
    {"", "qos.Express.packetsize"},
    {"", "qos.Express.avgrate"},
    {"", "qos.Express.priority"},
    {"", "qos.Normal.packetsize"},
    {"", "qos.Normal.packetdelay"},
    {"", "qos.Normal.avgrate"},
    {"", "qos.Normal.priority"},
    {"", "qos.Normal_down.avgrate"},
    {"", "qos.Bulk.avgrate"},
    {"", "qos.Bulk.packetdelay"},
};

// Block 20: package radvd
const nvtrans_row kRadvd[] = {
    {"", "radvd.@interface[0].interface"},
    {"", "radvd.@interface[0].AdvSendAdvert"},
    {"", "radvd.@interface[0].AdvManagedFlag"},
    {"", "radvd.@interface[0].AdvOtherConfigFlag"},
    {"", "radvd.@interface[0].client"},
    {"", "radvd.@interface[0].ignore"},
    {"", "radvd.@prefix[0].interface"},
    {"", "radvd.@prefix[0].prefix"},
    {"", "radvd.@prefix[0].AdvOnLink"},
    {"", "radvd.@prefix[0].AdvAutonomous"},
    {"", "radvd.@prefix[0].AdvRouterAddr"},
    {"", "radvd.@prefix[0].ignore"},
    {"", "radvd.@route[0].interface"},
    {"", "radvd.@route[0].prefix"},
    {"", "radvd.@route[0].ignore"},
    {"", "radvd.@rdnss[0].interface"},
    {"", "radvd.@rdnss[0].addr"},
    {"", "radvd.@rdnss[0].ignore"},
    {"", "radvd.@dnssl[0].interface"},
    {"", "radvd.@dnssl[0].suffix"},
    {"", "radvd.@dnssl[0].ignore"},
};

// Block 21: package repacd
const nvtrans_row kRepacd[] = {
    {"", "repacd.repacd.Enable"},
    {"", "repacd.repacd.ManagedNetwork"},
    {"", "repacd.repacd.DeviceType"},
    {"", "repacd.repacd.Role"},
    {"", "repacd.repacd.GatewayConnectedMode"},
    {"", "repacd.repacd.ConfigREMode"},
    {"", "repacd.repacd.DefaultREMode"},
    {"", "repacd.repacd.BlockDFSChannels"},
    {"", "repacd.repacd.EnableSteering"},
    {"", "repacd.repacd.EnableSON"},
    {"", "repacd.repacd.ManageMCSD"},
    {"", "repacd.repacd.LinkCheckDelay"},
    {"", "repacd.WiFiLink.MinAssocCheckAutoMode"},
    {"", "repacd.WiFiLink.MinAssocCheckPostWPS"},
    {"", "repacd.WiFiLink.WPSTimeout"},
    {"", "repacd.WiFiLink.AssociationTimeout"},
    {"", "repacd.WiFiLink.RSSINumMeasurements"},
    {"", "repacd.WiFiLink.RSSIThresholdFar"},
    {"", "repacd.WiFiLink.RSSIThresholdNear"},
    {"", "repacd.WiFiLink.RSSIThresholdMin"},
    {"", "repacd.WiFiLink.RSSIThresholdPrefer2GBackhaul"},
    {"", "repacd.WiFiLink.2GBackhaulSwitchDownTime"},
    {"", "repacd.WiFiLink.MaxMeasuringStateAttempts"},
    {"", "repacd.Reset.Name_1"},
    {"", "repacd.Reset.Trigger_1"},
    {"", "repacd.Reset.Brightness_1"},
    {"", "repacd.Reset.Name_2"},
    {"", "repacd.Reset.Trigger_2"},
    {"", "repacd.Reset.Brightness_2"},
    {"", "repacd.NotAssociated.Name_1"},
    {"", "repacd.NotAssociated.Trigger_1"},
    {"", "repacd.NotAssociated.Brightness_1"},
    {"", "repacd.NotAssociated.DelayOn_1"},
    {"", "repacd.NotAssociated.DelayOff_1"},
    {"", "repacd.NotAssociated.Name_2"},
    {"", "repacd.NotAssociated.Trigger_2"},
    {"", "repacd.NotAssociated.Brightness_2"},
    {"", "repacd.AutoConfigInProgress.Name_1"},
    {"", "repacd.AutoConfigInProgress.Trigger_1"},
    {"", "repacd.AutoConfigInProgress.Brightness_1"},
    {"", "repacd.AutoConfigInProgress.DelayOn_1"},
    {"", "repacd.AutoConfigInProgress.DelayOff_1"},
    {"", "repacd.AutoConfigInProgress.Name_2"},
    {"", "repacd.AutoConfigInProgress.Trigger_2"},
    {"", "repacd.AutoConfigInProgress.Brightness_2"},
    {"", "repacd.Measuring.Name_1"},
    {"", "repacd.Measuring.Trigger_1"},
    {"", "repacd.Measuring.Brightness_1"},
    {"", "repacd.Measuring.DelayOn_1"},
    {"", "repacd.Measuring.DelayOff_1"},
    {"", "repacd.Measuring.Name_2"},
    {"", "repacd.Measuring.Trigger_2"},
    {"", "repacd.Measuring.Brightness_2"},
    {"", "repacd.Measuring.DelayOn_2"},
    {"", "repacd.Measuring.DelayOff_2"},
    {"", "repacd.WPSTimeout.Name_1"},
    {"", "repacd.WPSTimeout.Trigger_1"},
    {"", "repacd.WPSTimeout.Brightness_1"},
    {"", "repacd.WPSTimeout.DelayOn_1"},
    {"", "repacd.WPSTimeout.DelayOff_1"},
    {"", "repacd.WPSTimeout.Name_2"},
    {"", "repacd.WPSTimeout.Trigger_2"},
    {"", "repacd.WPSTimeout.Brightness_2"},
    {"", "repacd.AssocTimeout.Name_1"},
    {"", "repacd.AssocTimeout.Trigger_1"},
    {"", "repacd.AssocTimeout.Brightness_1"},
    {"", "repacd.AssocTimeout.DelayOn_1"},
    {"", "repacd.AssocTimeout.DelayOff_1"},
    {"", "repacd.AssocTimeout.Name_2"},
    {"", "repacd.AssocTimeout.Trigger_2"},
    {"", "repacd.AssocTimeout.Brightness_2"},
    {"", "repacd.RE_MoveCloser.Name_1"},
    {"", "repacd.RE_MoveCloser.Trigger_1"},
    {"", "repacd.RE_MoveCloser.Brightness_1"},
    {"", "repacd.RE_MoveCloser.Name_2"},
    {"", "repacd.RE_MoveCloser.Trigger_2"},
    {"", "repacd.RE_MoveCloser.Brightness_2"},
    {"", "repacd.RE_MoveFarther.Name_1"},
    {"", "repacd.RE_MoveFarther.Trigger_1"},
    {"", "repacd.RE_MoveFarther.Brightness_1"},
    {"", "repacd.RE_MoveFarther.Name_2"},
    {"", "repacd.RE_MoveFarther.Trigger_2"},
    {"", "repacd.RE_MoveFarther.Brightness_2"},
    {"", "repacd.RE_LocationSuitable.Name_1"},
    {"", "repacd.RE_LocationSuitable.Trigger_1"},
    {"", "repacd.RE_LocationSuitable.Brightness_1"},
    {"", "repacd.RE_LocationSuitable.Name_2"},
    {"", "repacd.RE_LocationSuitable.Trigger_2"},
    {"", "repacd.RE_LocationSuitable.Brightness_2"},
    {"", "repacd.InCAPMode.Name_1"},
    {"", "repacd.InCAPMode.Trigger_1"},
    {"", "repacd.InCAPMode.Brightness_1"},
    {"", "repacd.InCAPMode.Name_2"},
    {"", "repacd.InCAPMode.Trigger_2"},
    {"", "repacd.InCAPMode.Brightness_2"},
    {"", "repacd.CL_LinkSufficient.Name_1"},
    {"", "repacd.CL_LinkSufficient.Trigger_1"},
    {"", "repacd.CL_LinkSufficient.Brightness_1"},
    {"", "repacd.CL_LinkSufficient.Name_2"},
    {"", "repacd.CL_LinkSufficient.Trigger_2"},
    {"", "repacd.CL_LinkSufficient.Brightness_2"},
    {"", "repacd.CL_LinkInadequate.Name_1"},
    {"", "repacd.CL_LinkInadequate.Trigger_1"},
    {"", "repacd.CL_LinkInadequate.Brightness_1"},
    {"", "repacd.CL_LinkInadequate.Name_2"},
    {"", "repacd.CL_LinkInadequate.Trigger_2"},
    {"", "repacd.CL_LinkInadequate.Brightness_2"},
    {"", "repacd.CL_ActingAsRE.Name_1"},
    {"", "repacd.CL_ActingAsRE.Trigger_1"},
    {"", "repacd.CL_ActingAsRE.Brightness_1"},
    {"", "repacd.CL_ActingAsRE.Name_2"},
    {"", "repacd.CL_ActingAsRE.Trigger_2"},
    {"", "repacd.CL_ActingAsRE.Brightness_2"},
};

// Block 22: package ripd
const nvtrans_row kRipd[] = {
    {"", "ripd.config.enable"},
    {"", "ripd.config.redistribute"},
    {"", "ripd.config.version"},
    {"", "ripd.@rip-interface[0].name"},
    {"", "ripd.@rip-interface[0].send_version"},
    {"", "ripd.@rip-interface[0].receive_version"},
    {"", "ripd.@rip-interface[1].name"},
    {"", "ripd.@rip-interface[1].send_version"},
    {"", "ripd.@rip-interface[1].receive_version"},
};

// Block 23: package rstp
const nvtrans_row kRSTP[] = {
    {"", "rstp.global.enable"},
    {"", "rstp.global.autoMode"},
};

// Block 24: package samba
const nvtrans_row kSamba[] = {
    {"", "samba.@samba[0].name"},
    {"", "samba.@samba[0].workgroup"},
    {"", "samba.@samba[0].description"},
    {"", "samba.@samba[0].homes"},
};

// Block 25: package skb_recycler
const nvtrans_row kSkbRecycler[] = {
    {"", "skb_recycler.@skb[0].max_skbs"},
    {"", "skb_recycler.@skb[0].max_spare_skbs"},
};

// Block 26: package ssid-steering
const nvtrans_row kSsidSteering[] = {
    {"", "ssid-steering.global.enable"},
    {"", "ssid-steering.global.private_vaps"},
    {"", "ssid-steering.global.public_vaps"},
};

// Block 27: package system
const nvtrans_row kSystem[] = {
    {"HostName", "system.@system[0].hostname"},
    {"TimeZone", "system.@system[0].timezone"},
    {"ZoneName", "system.@system[0].zonename"},
    {"Login", "system.@system[0].login"},
    {"Password", "system.@system[0].passwd"},
    {"isconfig", "system.@system[0].isconfig"},
    {"workMode", "system.@system[0].workmode"},
    {"langType", "system.@system[0].langtype"},
    {"devisconfig", "system.@system[0].isconfig"},
    {"macNameTbl", "system.@system[0].macnametbl"},
    {"", "system.@system[0].log_size"},
    {"NTPServerIP", "system.ntp.server"},
    {"NTPEnable", "system.ntp.enabled"},
    {"NTPServerEnable", "system.ntp.enable_server"},
};

// Block 28: package thermal
const nvtrans_row kThermal[] = {
    {"", "thermal.config.Enabled"},
};

// Block 29: package ubootenv
const nvtrans_row kUbootenv[] = {
    {"", "ubootenv.@ubootenv[0].dev"},
    {"", "ubootenv.@ubootenv[0].offset"},
    {"", "ubootenv.@ubootenv[0].envsize"},
    {"", "ubootenv.@ubootenv[0].secsize"},
    {"", "ubootenv.@ubootenv[0].numsec"},
};

// Block 30: package ucitrack
const nvtrans_row kUcitrack[] = {
    {"", "ucitrack.@network[0].init"},
    {"", "ucitrack.@network[0].affects"},
    {"", "ucitrack.@wireless[0].affects"},
    {"", "ucitrack.@firewall[0].init"},
    {"", "ucitrack.@firewall[0].affects"},
    {"", "ucitrack.@olsr[0].init"},
    {"", "ucitrack.@dhcp[0].init"},
    {"", "ucitrack.@dropbear[0].init"},
    {"", "ucitrack.@httpd[0].init"},
    {"", "ucitrack.@fstab[0].init"},
    {"", "ucitrack.@qos[0].init"},
    {"", "ucitrack.@system[0].init"},
    {"", "ucitrack.@system[0].affects"},
    {"", "ucitrack.@luci_splash[0].init"},
    {"", "ucitrack.@upnpd[0].init"},
    {"", "ucitrack.@ntpclient[0].init"},
    {"", "ucitrack.@samba[0].init"},
    {"", "ucitrack.@tinyproxy[0].init"},
    {"", "ucitrack.@6relayd[0].init"},
};

// Block 31: package uhttpd
const nvtrans_row kUhttpd[] = {
    {"", "uhttpd.main.listen_http"},
    {"", "uhttpd.main.listen_https"},
    {"", "uhttpd.main.redirect_https"},
    {"", "uhttpd.main.home"},
    {"", "uhttpd.main.rfc1918_filter"},
    {"", "uhttpd.main.max_requests"},
    {"", "uhttpd.main.max_connections"},
    {"", "uhttpd.main.cert"},
    {"", "uhttpd.main.key"},
    {"", "uhttpd.main.cgi_prefix"},
    {"", "uhttpd.main.ubus_prefix"},
    {"", "uhttpd.main.ubus_socket"},
    {"", "uhttpd.main.script_timeout"},
    {"", "uhttpd.main.network_timeout"},
    {"", "uhttpd.main.http_keepalive"},
    {"", "uhttpd.main.tcp_keepalive"},
    {"", "uhttpd.px5g.days"},
    {"", "uhttpd.px5g.bits"},
    {"", "uhttpd.px5g.country"},
    {"", "uhttpd.px5g.state"},
    {"", "uhttpd.px5g.location"},
    {"", "uhttpd.px5g.commonname"},
};

// Block 32: package upnpd
const nvtrans_row kUpnpd[] = {
    {"", "upnpd.config.enable_natpmp"},
    {"upnpEnabled", "upnpd.config.enable_upnp"},
    {"", "upnpd.config.secure_mode"},
    {"", "upnpd.config.log_output"},
    {"", "upnpd.config.download"},
    {"", "upnpd.config.upload"},
    {"", "upnpd.config.external_iface"},
    {"", "upnpd.config.internal_iface"},
    {"", "upnpd.config.port"},
    {"", "upnpd.config.upnp_lease_file"},
    {"", "upnpd.@perm_rule[0].action"},
    {"", "upnpd.@perm_rule[0].ext_ports"},
    {"", "upnpd.@perm_rule[0].int_addr"},
    {"", "upnpd.@perm_rule[0].int_ports"},
    {"", "upnpd.@perm_rule[0].comment"},
    {"", "upnpd.@perm_rule[1].action"},
    {"", "upnpd.@perm_rule[1].ext_ports"},
    {"", "upnpd.@perm_rule[1].int_addr"},
    {"", "upnpd.@perm_rule[1].int_ports"},
    {"", "upnpd.@perm_rule[1].comment"},
};

// Block 33: package wireless
const nvtrans_row kWireless[] = {
    {"", "wireless.wifi0.type"},
    {"", "wireless.wifi0.macaddr"},
    {"Channel", "wireless.radio0.channel"},
    {"BandMode", "wireless.radio0.hwmode"},
    {"HT_BW", "wireless.radio0.htmode"},
    {"TxPower", "wireless.radio0.txpower"},
    {"WifiMaxSta", "wireless.radio0.maxsta"},
    {"ForceNoscan", "wireless.radio0.noscan"},
    {"WifiMode", "wireless.@wifi-iface[0].mode"},
    {"EncrypType", "wireless.@wifi-iface[0].encryption"},
    {"SSID1", "wireless.@wifi-iface[0].ssid"},
    {"HideSSID", "wireless.@wifi-iface[0].hidden"},
    {"WPAPSK1", "wireless.@wifi-iface[0].key"},
    {"DisabledAp", "wireless.@wifi-iface[0].disabled"},
    {"AuthMode", "wireless.@wifi-iface[0].myauthmode"},
    {"", "wireless.@wifi-iface[0].device"},
    {"", "wireless.@wifi-iface[0].network"},
    {"ApcliNetwork", "wireless.@wifi-iface[1].network"},
    {"ApcliIfname", "wireless.@wifi-iface[1].ifname"},
    {"ApcliMode", "wireless.@wifi-iface[1].mode"},
    {"ApcliEncrypType", "wireless.@wifi-iface[1].encryption"},
    {"ApcliSSID1", "wireless.@wifi-iface[1].ssid"},
    {"ApcliWPAPSK1", "wireless.@wifi-iface[1].key"},
    {"DisabledSta", "wireless.@wifi-iface[1].disabled"},
    {"", "wireless.@wifi-iface[1].device"},
    {"WifiModeGuest", "wireless.@wifi-iface[2].mode"},
    {"EncrypTypeGuest", "wireless.@wifi-iface[2].encryption"},
    {"SSID1Guest", "wireless.@wifi-iface[2].ssid"},
    {"HideSSIDGuest", "wireless.@wifi-iface[2].hidden"},
    {"WPAPSK1Guest", "wireless.@wifi-iface[2].key"},
    {"DisabledGuest", "wireless.@wifi-iface[2].disabled"},
    {"AuthModeGuest", "wireless.@wifi-iface[2].myauthmode"},
    {"", "wireless.@wifi-iface[2].device"},
    {"", "wireless.@wifi-iface[2].network"},
    {"Channel5G", "wireless.wifi1.channel"},
    {"HT_BW5G", "wireless.wifi1.htmode"},
    {"TxPower5G", "wireless.wifi1.txpower"},
    {"WifiMaxSta5G", "wireless.wifi1.maxsta"},
    {"", "wireless.wifi1.type"},
    {"", "wireless.wifi1.macaddr"},
    {"", "wireless.wifi1.hwmode"},
    {"WifiMode5G", "wireless.iffaceap_5G.mode"},
    {"EncrypType5G", "wireless.iffaceap_5G.encryption"},
    {"SSID15G", "wireless.iffaceap_5G.ssid"},
    {"HideSSID5G", "wireless.iffaceap_5G.hidden"},
    {"WPAPSK15G", "wireless.iffaceap_5G.key"},
    {"", "wireless.iffaceap_5G.device"},
    {"", "wireless.iffaceap_5G.network"},
    {"ApcliNetwork5G", "wireless.iffacewisp_5G.network"},
    {"ApcliIfname5G", "wireless.iffacewisp_5G.ifname"},
    {"ApcliMode5G", "wireless.iffacewisp_5G.mode"},
    {"ApcliEncrypType5G", "wireless.iffacewisp_5G.encryption"},
    {"ApcliSSID15G", "wireless.iffacewisp_5G.ssid"},
    {"ApcliWPAPSK15G", "wireless.iffacewisp_5G.key"},
    {"", "wireless.iffacewisp_5G.device"},
};

// Block 34: package wsplcd
const nvtrans_row kWsplcd[] = {
    {"", "wsplcd.config.HyFiSecurity"},
    {"", "wsplcd.config.RunMode"},
    {"", "wsplcd.config.DesignatedPBAP"},
    {"", "wsplcd.config.WPSMethod"},
    {"", "wsplcd.config.ConfigSta"},
    {"", "wsplcd.config.SearchTimeout"},
    {"", "wsplcd.config.WPSSessionTimeout"},
    {"", "wsplcd.config.WPSRetransmitTimeout"},
    {"", "wsplcd.config.WPSPerMessageTimeout"},
    {"", "wsplcd.config.PushButtonTimeout"},
    {"", "wsplcd.config.PBSearchTimeout"},
    {"", "wsplcd.config.SSIDSuffix"},
    {"", "wsplcd.config.NetworkKey1905"},
    {"", "wsplcd.config.UCPKSalt"},
    {"", "wsplcd.config.WPAPassphraseType"},
    {"", "wsplcd.config.DebugLevel"},
    {"", "wsplcd.config.BandSel"},
    {"", "wsplcd.config.BandChoice"},
    {"", "wsplcd.config.RMCollectTimeout"},
    {"", "wsplcd.config.DeepClone"},
    {"", "wsplcd.config.ManageVAPInd"},
    {"", "wsplcd.config.APCloning"},
    {"", "wsplcd.config.ButtonMode"},
    {"", "wsplcd.config.CloneTimeout"},
    {"", "wsplcd.config.WalkTimeout"},
    {"", "wsplcd.config.RepeatTimeout"},
    {"", "wsplcd.config.InternalTimeout"},
    {"", "wsplcd.config.WaitOtherBandsSecs"},
    {"", "wsplcd.config.WaitFirstBandSecs"},
    {"", "wsplcd.config.WriteDebugLogToFile"},
};

// Block 35: package qvcloudserver
const nvtrans_row kQvcloudServer[] = {
    {"myApUuid", "qvcloudserver.device.myApUuid"},
    {"OttBindUuid", "qvcloudserver.device.OttBindUuid"},
    {"stbIp", "qvcloudserver.device.stbIp"},
    {"DEVICE_NAME", "qvcloudserver.device.DEVICE_NAME"},
    {"HARD_VER", "qvcloudserver.device.HARD_VER"},
    {"SOFT_VER", "qvcloudserver.device.SOFT_VER"},
    {"regDeviceServer", "qvcloudserver.device.regDeviceServer"},
    {"bindserverinfover", "qvcloudserver.device.bindserverinfover"},
    {"cloudHashList", "qvcloudserver.device.cloudHashList"},
    {"cloudAccountList0", "qvcloudserver.device.cloudAccountList0"},
    {"wifiWorkType", "qvcloudserver.device.wifiWorkType"},
    {"ISCONFIG", "qvcloudserver.device.ISCONFIG"},
    {"guestwifiEnable", "qvcloudserver.device.guestwifiEnable"},
    {"guestwifiSsid", "qvcloudserver.device.guestwifiSsid"},
    {"guestwifiEncrypt", "qvcloudserver.device.guestwifiEncrypt"},
    {"guestwifiPwd", "qvcloudserver.device.guestwifiPwd"},
    {"guestwifiStartTime", "qvcloudserver.device.guestwifiStartTime"},
    {"guestwifiEndTime", "qvcloudserver.device.guestwifiEndTime"},
    {"ParentControlListAll", "qvcloudserver.device.ParentControlListAll"},
    {"ParentControlList1", "qvcloudserver.device.ParentControlList1"},
    {"ParentControlList2", "qvcloudserver.device.ParentControlList2"},
    {"ParentControlList3", "qvcloudserver.device.ParentControlList3"},
    {"ParentControlList4", "qvcloudserver.device.ParentControlList4"},
    {"ParentControlList5", "qvcloudserver.device.ParentControlList5"},
    {"ParentControlList6", "qvcloudserver.device.ParentControlList6"},
    {"ParentControlList7", "qvcloudserver.device.ParentControlList7"},
    {"ParentControlList8", "qvcloudserver.device.ParentControlList8"},
    {"ParentControlList9", "qvcloudserver.device.ParentControlList9"},
    {"ParentControlList10", "qvcloudserver.device.ParentControlList10"},
    {"ParentControlList11", "qvcloudserver.device.ParentControlList11"},
    {"ParentControlList12", "qvcloudserver.device.ParentControlList12"},
    {"ParentControlList13", "qvcloudserver.device.ParentControlList13"},
    {"ParentControlList14", "qvcloudserver.device.ParentControlList14"},
    {"ParentControlList15", "qvcloudserver.device.ParentControlList15"},
    {"ParentControlList16", "qvcloudserver.device.ParentControlList16"},
    {"ParentControlList17", "qvcloudserver.device.ParentControlList17"},
    {"ParentControlList18", "qvcloudserver.device.ParentControlList18"},
    {"ParentControlList19", "qvcloudserver.device.ParentControlList19"},
    {"ParentControlList20", "qvcloudserver.device.ParentControlList20"},
    {"SmartBandwithType", "qvcloudserver.device.SmartBandwithType"},
    {"Password", "qvcloudserver.device.Password"},
    {"SmartDeviceAll", "qvcloudserver.device.SmartDeviceAll"},
    {"SmartDeviceList1", "qvcloudserver.device.SmartDeviceList1"},
    {"SmartDeviceList2", "qvcloudserver.device.SmartDeviceList2"},
    {"SmartDeviceList3", "qvcloudserver.device.SmartDeviceList3"},
    {"SmartDeviceList4", "qvcloudserver.device.SmartDeviceList4"},
    {"SmartDeviceList5", "qvcloudserver.device.SmartDeviceList5"},
    {"SmartDeviceList6", "qvcloudserver.device.SmartDeviceList6"},
    {"SmartDeviceList7", "qvcloudserver.device.SmartDeviceList7"},
    {"SmartDeviceList8", "qvcloudserver.device.SmartDeviceList8"},
    {"SmartDeviceList9", "qvcloudserver.device.SmartDeviceList9"},
    {"SmartDeviceList10", "qvcloudserver.device.SmartDeviceList10"},
    {"SmartDeviceList11", "qvcloudserver.device.SmartDeviceList11"},
    {"SmartDeviceList12", "qvcloudserver.device.SmartDeviceList12"},
    {"SmartDeviceList13", "qvcloudserver.device.SmartDeviceList13"},
    {"SmartDeviceList14", "qvcloudserver.device.SmartDeviceList14"},
    {"SmartDeviceList15", "qvcloudserver.device.SmartDeviceList15"},
    {"SmartDeviceList16", "qvcloudserver.device.SmartDeviceList16"},
    {"SmartDeviceList17", "qvcloudserver.device.SmartDeviceList17"},
    {"SmartDeviceList18", "qvcloudserver.device.SmartDeviceList18"},
    {"SmartDeviceList19", "qvcloudserver.device.SmartDeviceList19"},
    {"SmartDeviceList20", "qvcloudserver.device.SmartDeviceList20"},
    {"uploadflag", "qvcloudserver.device.uploadflag"},
    {"sharpmode0", "qvcloudserver.device.sharpmode0"},
    {"sharpmode1", "qvcloudserver.device.sharpmode1"},
    {"sharpmode2", "qvcloudserver.device.sharpmode2"},
    {"sharpmode3", "qvcloudserver.device.sharpmode3"},
    {"sharpmode4", "qvcloudserver.device.sharpmode4"},
    {"sharpmode5", "qvcloudserver.device.sharpmode5"},
    {"sharpmode6", "qvcloudserver.device.sharpmode6"},
    {"sharpmode7", "qvcloudserver.device.sharpmode7"},
    {"sharpmode8", "qvcloudserver.device.sharpmode8"},
    {"sharpmode9", "qvcloudserver.device.sharpmode9"},
    {"sharpaccount0", "qvcloudserver.device.sharpaccount0"},
    {"sharpaccount1", "qvcloudserver.device.sharpaccount1"},
    {"sharpaccount2", "qvcloudserver.device.sharpaccount2"},
    {"sharpaccount3", "qvcloudserver.device.sharpaccount3"},
    {"sharpaccount4", "qvcloudserver.device.sharpaccount4"},
    {"sharpaccount5", "qvcloudserver.device.sharpaccount5"},
    {"sharpaccount6", "qvcloudserver.device.sharpaccount6"},
    {"sharpaccount7", "qvcloudserver.device.sharpaccount7"},
    {"sharpaccount8", "qvcloudserver.device.sharpaccount8"},
    {"sharpaccount9", "qvcloudserver.device.sharpaccount9"},
    {"messageflag", "qvcloudserver.device.messageflag"},
    {"AccessControlList0", "qvcloudserver.device.AccessControlList0"},
    {"IpSpeedLimitListAll", "qvcloudserver.device.IpSpeedLimitListAll"},
    {"IpSpeedLimitList1", "qvcloudserver.device.IpSpeedLimitList1"},
    {"IpSpeedLimitList2", "qvcloudserver.device.IpSpeedLimitList2"},
    {"IpSpeedLimitList3", "qvcloudserver.device.IpSpeedLimitList3"},
    {"IpSpeedLimitList4", "qvcloudserver.device.IpSpeedLimitList4"},
    {"IpSpeedLimitList5", "qvcloudserver.device.IpSpeedLimitList5"},
    {"IpSpeedLimitList6", "qvcloudserver.device.IpSpeedLimitList6"},
    {"IpSpeedLimitList7", "qvcloudserver.device.IpSpeedLimitList7"},
    {"IpSpeedLimitList8", "qvcloudserver.device.IpSpeedLimitList8"},
    {"IpSpeedLimitList9", "qvcloudserver.device.IpSpeedLimitList9"},
    {"IpSpeedLimitList10", "qvcloudserver.device.IpSpeedLimitList10"},
    {"IpSpeedLimitList11", "qvcloudserver.device.IpSpeedLimitList11"},
    {"IpSpeedLimitList12", "qvcloudserver.device.IpSpeedLimitList12"},
    {"IpSpeedLimitList13", "qvcloudserver.device.IpSpeedLimitList13"},
    {"IpSpeedLimitList14", "qvcloudserver.device.IpSpeedLimitList14"},
    {"IpSpeedLimitList15", "qvcloudserver.device.IpSpeedLimitList15"},
    {"IpSpeedLimitList16", "qvcloudserver.device.IpSpeedLimitList16"},
    {"IpSpeedLimitList17", "qvcloudserver.device.IpSpeedLimitList17"},
    {"IpSpeedLimitList18", "qvcloudserver.device.IpSpeedLimitList18"},
    {"IpSpeedLimitList19", "qvcloudserver.device.IpSpeedLimitList19"},
    {"IpSpeedLimitList20", "qvcloudserver.device.IpSpeedLimitList20"},
    {"eth0hw", "qvcloudserver.device.eth0hw"},
};

}  // namespace
// clang-format on

// Each block's accessor pair, named after its stem.
#define NVTRANS_ACCESSORS(stem)                                                          \
    extern "C" NVTRANS_API const nvtrans_row *getStrTrans##stem##Point(void)             \
    {                                                                                    \
        return base::c_boundary<const nvtrans_row *>(nullptr, [] { return k##stem; });   \
    }                                                                                    \
    extern "C" NVTRANS_API int getTrans##stem##Length(void)                              \
    {                                                                                    \
        return base::c_boundary(0, [] { return static_cast<int>(std::size(k##stem)); }); \
    }

// Each expansion defines two extern "C" functions. getStrTrans<stem>Point returns the k<stem>
// array, and getTrans<stem>Length returns its row count from std::size, so the count follows the
// array at compile time: kDDNS has 32 rows, so getTransDDNSLength returns 32. The stem must match
// the array name exactly, case included, as with DHCP6C and PureFtpd. Rows may alias one path:
// dhcpLimit and dhcpEnd both map to dhcp.lan.limit, and wanConnectionMode and wanMode both map to
// network.wan.proto. A write through either name therefore changes what the other reads. A path
// such as "dhcp.@dnsmasq[0].domain" uses UCI's @type[index] form for the first section of type
// dnsmasq.
NVTRANS_ACCESSORS(DDNS)
NVTRANS_ACCESSORS(DHCP)
NVTRANS_ACCESSORS(DHCP6C)
NVTRANS_ACCESSORS(Dhcrelay)
NVTRANS_ACCESSORS(Dropbear)
NVTRANS_ACCESSORS(Firewall)
NVTRANS_ACCESSORS(Ipsec)
NVTRANS_ACCESSORS(Lacpd)
NVTRANS_ACCESSORS(Lbd)
NVTRANS_ACCESSORS(Luci)
NVTRANS_ACCESSORS(Macsec)
NVTRANS_ACCESSORS(Mcproxy)
NVTRANS_ACCESSORS(Mcsd)
NVTRANS_ACCESSORS(Multiwan)
NVTRANS_ACCESSORS(Network)
NVTRANS_ACCESSORS(NSS)
NVTRANS_ACCESSORS(PPPoE)
NVTRANS_ACCESSORS(PureFtpd)
NVTRANS_ACCESSORS(Qos)
NVTRANS_ACCESSORS(Radvd)
NVTRANS_ACCESSORS(Repacd)
NVTRANS_ACCESSORS(Ripd)
NVTRANS_ACCESSORS(RSTP)
NVTRANS_ACCESSORS(Samba)
NVTRANS_ACCESSORS(SkbRecycler)
NVTRANS_ACCESSORS(SsidSteering)
NVTRANS_ACCESSORS(System)
NVTRANS_ACCESSORS(Thermal)
NVTRANS_ACCESSORS(Ubootenv)
NVTRANS_ACCESSORS(Ucitrack)
NVTRANS_ACCESSORS(Uhttpd)
NVTRANS_ACCESSORS(Upnpd)
NVTRANS_ACCESSORS(Wireless)
NVTRANS_ACCESSORS(Wsplcd)
NVTRANS_ACCESSORS(QvcloudServer)

namespace {

// One block's pair of exported accessors. Routing an index through these pointers gives the same
// table and count that a caller gets by calling getStrTrans<stem>Point and getTrans<stem>Length by
// name.
struct BlockAccess {
    // Returns the block's row array. The array is a namespace-scope const with static storage, so
    // the returned pointer stays valid for the whole program.
    const nvtrans_row *(*table)(void);
    // Returns the row count as an int. Every table here has at least one row (ipsec, macsec, nss
    // and thermal have exactly one), so a valid index never yields 0.
    int (*length)(void);
};

// Indexed by block index - 1.
#define NVTRANS_BLOCK(stem) {getStrTrans##stem##Point, getTrans##stem##Length},
// Position in this list is the block index: block n sits at kBlocks[n - 1], matching the "Block n"
// headings above. Inserting a table anywhere but the end shifts every later index. Adding a table
// takes its array, an NVTRANS_ACCESSORS line and an entry here, in the same order. The macro
// supplies each element's trailing comma. With 35 initializers, an array bound below 35 fails to
// compile.
const BlockAccess kBlocks[NVTRANS_BLOCK_COUNT] = {
    NVTRANS_BLOCK(DDNS)           // 1
    NVTRANS_BLOCK(DHCP)           // 2
    NVTRANS_BLOCK(DHCP6C)         // 3
    NVTRANS_BLOCK(Dhcrelay)       // 4
    NVTRANS_BLOCK(Dropbear)       // 5
    NVTRANS_BLOCK(Firewall)       // 6
    NVTRANS_BLOCK(Ipsec)          // 7
    NVTRANS_BLOCK(Lacpd)          // 8
    NVTRANS_BLOCK(Lbd)            // 9
    NVTRANS_BLOCK(Luci)           // 10
    NVTRANS_BLOCK(Macsec)         // 11
    NVTRANS_BLOCK(Mcproxy)        // 12
    NVTRANS_BLOCK(Mcsd)           // 13
    NVTRANS_BLOCK(Multiwan)       // 14
    NVTRANS_BLOCK(Network)        // 15
    NVTRANS_BLOCK(NSS)            // 16
    NVTRANS_BLOCK(PPPoE)          // 17
    NVTRANS_BLOCK(PureFtpd)       // 18
    NVTRANS_BLOCK(Qos)            // 19
    NVTRANS_BLOCK(Radvd)          // 20
    NVTRANS_BLOCK(Repacd)         // 21
    NVTRANS_BLOCK(Ripd)           // 22
    NVTRANS_BLOCK(RSTP)           // 23
    NVTRANS_BLOCK(Samba)          // 24
    NVTRANS_BLOCK(SkbRecycler)    // 25
    NVTRANS_BLOCK(SsidSteering)   // 26
    NVTRANS_BLOCK(System)         // 27
    NVTRANS_BLOCK(Thermal)        // 28
    NVTRANS_BLOCK(Ubootenv)       // 29
    NVTRANS_BLOCK(Ucitrack)       // 30
    NVTRANS_BLOCK(Uhttpd)         // 31
    NVTRANS_BLOCK(Upnpd)          // 32
    NVTRANS_BLOCK(Wireless)       // 33
    NVTRANS_BLOCK(Wsplcd)         // 34
    NVTRANS_BLOCK(QvcloudServer)  // 35
};

// Maps a 1-based block index to its kBlocks entry, or to null when the index is outside the list.
const BlockAccess *block_access(int blockIndex)
{
    // blockIndex - 1 taken as unsigned: 0, negative and > 35 all fall out.
    unsigned slot = static_cast<unsigned>(blockIndex) - 1u;
    // The unsigned subtraction wraps, so one comparison rejects both ends. An index of 0 becomes
    // UINT_MAX and -1 becomes UINT_MAX - 1, both far above the bound. An index of 1 gives slot 0
    // (ddns) and 35 gives slot 34 (qvcloudserver). With a count of 35, an index of 36 gives slot
    // 35 and fails the test.
    return slot < NVTRANS_BLOCK_COUNT ? &kBlocks[slot] : nullptr;
}

}  // namespace

// Returns the row array of block blockIndex (1 to 35), or null for any other index. One nvram name
// can sit in several tables with different paths. For example, "Password" maps to
// system.@system[0].passwd in block 27 and to qvcloudserver.device.Password in block 35, so the
// index, not the name, picks the package. Within one table, the first row whose name matches wins.
extern "C" NVTRANS_API const nvtrans_row *getTransNVPointFormFileFlag(int blockIndex)
{
    // nullptr is the fallback handed to c_boundary. It is the same value an out-of-range index
    // returns, so callers see a single failure result.
    return base::c_boundary<const nvtrans_row *>(nullptr, [&]() -> const nvtrans_row * {
        // Only the constant kBlocks is read here; no cache, context or lock is involved.
        const BlockAccess *b = block_access(blockIndex);
        // Calls through the exported accessor, which passes through its own c_boundary with the
        // same null fallback.
        return b ? b->table() : nullptr;
    });
}

// Returns the row count of block blockIndex, or 0 for an index outside 1 to 35. Paired with the
// null table above, a loop from 0 to this count never dereferences a null table. For example,
// index 4 (dhcrelay) returns 7 and index 7 (ipsec) returns 1.
extern "C" NVTRANS_API int getTransNVLengthFormFileFlag(int blockIndex)
{
    // 0 is the fallback handed to c_boundary. It is the same value an invalid index returns.
    return base::c_boundary<int>(0, [&]() -> int {
        const BlockAccess *b = block_access(blockIndex);
        // A valid index reaches getTrans<stem>Length, whose count comes from std::size of that
        // block's array.
        return b ? b->length() : 0;
    });
}
